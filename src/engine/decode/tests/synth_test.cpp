// Half-rate synthesis against a double-precision filterbank written from its
// definition, and the four-slot form against the one-slot form; the fast
// four-subband IMDCT against its definition.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/decode/imdct.h"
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
  // Runs of slots as frames give them (18 in MPEG-2 Layer III), with remainders of 1 to 3.
  alignas(16) float vn[1024] = {};
  int posn = 0;
  std::vector<float> runs(kSlots * 16);
  for (int s = 0, i = 0; s < kSlots; ++i) {
    static const int kRun[] = {18, 7, 1, 3, 36, 7};
    SynthesizeHalfSlots(vn, &posn, &in[size_t(s) * 32], 32, kRun[i], &runs[size_t(s) * 16]);
    s += kRun[i];
  }
  ReferenceHalfSynth ref;
  double worst = 0;
  for (int s = 0; s < kSlots; ++s) {
    double expect[16];
    ref.Slot(&in[size_t(s) * 32], expect);
    for (int j = 0; j < 16; ++j) {
      const size_t n = size_t(s) * 16 + size_t(j);
      ASSERT_EQ(one[n], four[n]) << "slot " << s << " sample " << j;
      ASSERT_EQ(one[n], runs[n]) << "slot " << s << " sample " << j;
      worst = std::max(worst, std::fabs(one[n] - expect[j]));
    }
  }
  // Far below one 16-bit step (1 / 32768).
  EXPECT_LT(worst, 2e-6);
}

// Three granules through each long window type: the transform, the window, the
// overlap carried between granules and the frequency inversion of odd subbands.
TEST(HalfRateImdctTest, FourSubbandsMatchTheDefinition) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> value(-1.0f, 1.0f);
  const auto& t = tables::Get();
  double worst = 0;
  for (int type : {0, 1, 3}) {
    const float* win = t.window[type];
    alignas(16) float overlap[4][18] = {};
    double ref_overlap[4][18] = {};
    for (int granule = 0; granule < 3; ++granule) {
      float x[4][18];
      for (auto& row : x)
        for (float& v : row) v = value(rng);
      float out[18][32];
      ImdctLong4(&x[0][0], win, &overlap[0][0], &out[0][0], 32);
      for (int l = 0; l < 4; ++l) {
        double z[36];
        for (int n = 0; n < 36; ++n) {
          double sum = 0;
          for (int k = 0; k < 18; ++k) sum += x[l][k] * std::cos(3.14159265358979323846 / 72 * (2 * n + 19) * (2 * k + 1));
          z[n] = sum * win[n];
        }
        for (int k = 0; k < 18; ++k) {
          double expect = z[k] + ref_overlap[l][k];
          if ((l & 1) && (k & 1)) expect = -expect;
          ref_overlap[l][k] = z[k + 18];
          worst = std::max(worst, std::fabs(out[k][l] - expect));
        }
      }
    }
  }
  // Inputs up to 1 give outputs of several units; float rounding stays far below 1e-5.
  EXPECT_LT(worst, 1e-5) << worst;
}

}  // namespace
}  // namespace melodeck::decode
