// Helpers for Windows tests run under Wine.
#pragma once
