#include "testing/wintest.h"
