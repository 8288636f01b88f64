/*
 * Has the DLL's engine open its songs through decode::OpenDecoder.
 */
#include "engine/win32/decoder_binding.h"

namespace melodeck::engine {

DecoderFactory BoundDecoders() { return &decode::OpenDecoder; }

}  // namespace melodeck::engine
