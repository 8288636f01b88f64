// The test build of the DLL: plain PCM WAV files only.
#include "engine/testing/fakes.h"
#include "engine/win32/decoder_binding.h"

namespace melodeck::engine {

DecoderFactory BoundDecoders() { return &test::OpenPcmWav; }

}  // namespace melodeck::engine
