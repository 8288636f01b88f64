// The decoders the DLL plays with; each build of the DLL links one definition.
#pragma once

#include "engine/core/engine.h"

namespace melodeck::engine {

DecoderFactory BoundDecoders();

}  // namespace melodeck::engine
