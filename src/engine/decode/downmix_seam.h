// Where decoded channels beyond two are folded to stereo. The channels come in
// the WAV/FLAC order (FL FR FC LFE, then the back and side pairs); a decoder
// whose format orders them otherwise puts them in this order first.
#pragma once

#include <cstddef>

namespace melodeck::decode {

// planar[c][i] for channels 3...8; writes frames interleaved stereo frames.
void DownmixToStereo(const float* const* planar, int channels, size_t frames, float* stereo);

}  // namespace melodeck::decode
