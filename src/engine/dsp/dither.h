// Reducing float samples to 16 bits with triangular (TPDF) dither, for sources
// deeper than 16 bits: the rounding error becomes a steady noise floor instead
// of distortion that follows the signal. Portable.
#pragma once

#include <cstddef>
#include <cstdint>

namespace melodeck::dsp {

class TpdfDither {
 public:
  explicit TpdfDither(uint32_t seed = 0x9E3779B9u) : state_(seed ? seed : 1) {}
  // Full scale 1.0 in, 16-bit out: dithered, rounded, clipped.
  void ToPcm16(const float* in, int16_t* out, size_t n);

 private:
  float Uniform();  // in [0, 1)
  uint32_t state_;
};

}  // namespace melodeck::dsp
