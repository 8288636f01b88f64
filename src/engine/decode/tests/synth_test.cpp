// Half-rate synthesis against a double-precision filterbank written from its
// definition, and the four-slot form against the one-slot form.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/decode/mpeg_tables.h"
#include "engine/decode/synth.h"

namespace melodeck::decode {
namespace {

// 16-band polyphase synthesis: matrixing into a 512-value history, the window
// D[2n] over it.
class ReferenceHalfSynth {
 public:
  void Slot(const float* s, double* out) {
    for (int i = 511; i >= 32; --i) v_[i] = v_[i - 32];
    for (int i = 0; i < 32; ++i) {
      double sum = 0;
      for (int k = 0; k < 16; ++k) sum += s[k] * std::cos((8 + i) * (2 * k + 1) * 3.14159265358979323846 / 32);
      v_[i] = sum;
    }
    const float* d = tables::Get().synth_window;
    for (int j = 0; j < 16; ++j) {
      double sum = 0;
      for (int i = 0; i < 8; ++i) {
        sum += v_[64 * i + j] * d[2 * (32 * i + j)];
        sum += v_[64 * i + 48 + j] * d[2 * (32 * i + 16 + j)];
      }
      out[j] = sum;
    }
  }

 private:
  double v_[512] = {};
};

TEST(HalfRateSynthesisTest, MatchesDefinitionAndFourSlotForm) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> value(-0.5f, 0.5f);
  constexpr int kSlots = 72;
  std::vector<float> in(kSlots * 32);
  for (float& x : in) x = value(rng);
  alignas(16) float v1[1024] = {}, v4[1024] = {};
  int pos1 = 0, pos4 = 0;
  std::vector<float> one(kSlots * 16), four(kSlots * 16);
  for (int s = 0; s < kSlots; ++s) SynthesizeHalf(v1, &pos1, &in[size_t(s) * 32], &one[size_t(s) * 16]);
  for (int s = 0; s < kSlots; s += 4) SynthesizeHalf4(v4, &pos4, &in[size_t(s) * 32], 32, &four[size_t(s) * 16]);
  ReferenceHalfSynth ref;
  double worst = 0;
  for (int s = 0; s < kSlots; ++s) {
    double expect[16];
    ref.Slot(&in[size_t(s) * 32], expect);
    for (int j = 0; j < 16; ++j) {
      const size_t n = size_t(s) * 16 + size_t(j);
      ASSERT_EQ(one[n], four[n]) << "slot " << s << " sample " << j;
      worst = std::max(worst, std::fabs(one[n] - expect[j]));
    }
  }
  // Far below one 16-bit step (1 / 32768).
  EXPECT_LT(worst, 2e-6);
}

}  // namespace
}  // namespace melodeck::decode
