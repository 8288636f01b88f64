/*
 * Filters interleaved float frames in place, with the biquad effects carrying their delay state
 * from one Process call to the next. Configure sets the coefficients but leaves that state alone;
 * Reset clears it.
 */
#include "engine/dsp/effects.h"

#include <numbers>

namespace melodeck::engine {

void TechnoEnhancer::Configure(int rate, int channels, int level) {
  channels_ = channels;
  bool strong = level >= 2;
  shelf_ = BiquadCoeffs::LowShelf(rate, 90.0, strong ? 8.0 : 4.0);
  peak_ = BiquadCoeffs::Peaking(rate, 3500.0, 0.9, strong ? 6.0 : 3.0);
}

void TechnoEnhancer::Reset() { state_ = {}; }

void TechnoEnhancer::Process(float* buf, size_t frames) {
  for (size_t f = 0; f < frames; ++f)
    for (int ch = 0; ch < channels_; ++ch) {
      float& s = buf[f * channels_ + ch];
      // The value stays double between the two sections and is rounded to float once, at the end.
      double y = state_[ch][0].Step(shelf_, s);
      s = static_cast<float>(state_[ch][1].Step(peak_, y));
    }
}

void Crystalizer::Configure(int rate, int channels) {
  channels_ = channels;
  shelf_ = BiquadCoeffs::HighShelf(rate, 6000.0, 6.0);
}

void Crystalizer::Reset() { state_ = {}; }

void Crystalizer::Process(float* buf, size_t frames) {
  for (size_t f = 0; f < frames; ++f)
    for (int ch = 0; ch < channels_; ++ch) {
      float& s = buf[f * channels_ + ch];
      s = static_cast<float>(state_[ch].Step(shelf_, s));
    }
}

void WideStereo::Process(float* buf, size_t frames) {
  // A mono buffer holds one sample per frame, so indexing pairs would run past its end.
  if (channels_ != 2) return;
  for (size_t f = 0; f < frames; ++f) {
    float l = buf[2 * f], r = buf[2 * f + 1];
    // Left 1 and right -1 give mid 0 and side 2, so the output can reach twice full scale; the
    // chain keeps its limiter on for this.
    float mid = 0.5f * (l + r), side = l - r;  // twice the side: +6 dB
    buf[2 * f] = mid + side;
    buf[2 * f + 1] = mid - side;
  }
}

void VocalReducer::Configure(int rate, int channels) {
  channels_ = channels;
  low_ = BiquadCoeffs::LowPass(rate, 200.0, std::numbers::sqrt2 / 2);
  high_ = BiquadCoeffs::HighPass(rate, 200.0, std::numbers::sqrt2 / 2);
}

void VocalReducer::Reset() { state_ = {}; }

void VocalReducer::Process(float* buf, size_t frames) {
  if (channels_ != 2) return;
  for (size_t f = 0; f < frames; ++f) {
    double l = buf[2 * f], r = buf[2 * f + 1];
    double lo_l = state_[0][1].Step(low_, state_[0][0].Step(low_, l));
    double lo_r = state_[1][1].Step(low_, state_[1][0].Step(low_, r));
    // The high part of L - R serves both sides (R gets its negation), which keeps
    // the crossover's phase identical on both.
    double hi = state_[2][1].Step(high_, state_[2][0].Step(high_, l - r));
    // Equal channels make hi zero and leave only the bass. Sound on the left alone gives low +
    // high there and the negated high part on the right.
    buf[2 * f] = static_cast<float>(lo_l + hi);
    buf[2 * f + 1] = static_cast<float>(lo_r - hi);
  }
}

}  // namespace melodeck::engine
