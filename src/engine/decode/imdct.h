// Layer III long-block IMDCT of four neighbouring subbands at once, for
// half-rate decoding (a fast transform, not the plain sum full rate uses).
#pragma once

namespace melodeck::decode {

// x: 4 x 18 lines (subbands sb .. sb + 3, sb even); win: the 36-point window;
// overlap: 4 x 18 values kept from the last granule, replaced by this one's.
// Writes out[k * out_stride + l] for slot k < 18 and subband sb + l, odd
// subbands' odd slots negated (frequency inversion).
void ImdctLong4(const float* x, const float* win, float* overlap, float* out, int out_stride);

}  // namespace melodeck::decode
