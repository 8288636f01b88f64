#include "engine/dsp/dither.h"

#include <cmath>

namespace melodeck::dsp {

float TpdfDither::Uniform() {
  // xorshift32: cheap, and the same sequence on every build.
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return float(state_ >> 8) * (1.0f / 16777216.0f);
}

void TpdfDither::ToPcm16(const float* in, int16_t* out, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    // Two uniform values give a triangle over [-1, 1) LSB.
    const float noise = Uniform() - Uniform();
    float v = std::floor(in[i] * 32768.0f + noise + 0.5f);
    if (v > 32767.0f) v = 32767.0f;
    if (v < -32768.0f) v = -32768.0f;
    out[i] = int16_t(v);
  }
}

}  // namespace melodeck::dsp
