/*
 * Folds interleaved multichannel audio to stereo through two gains per input channel. The
 * constructor turns the speaker positions into left and right gains and scales them once; Mix then
 * only multiplies and sums, so it carries nothing from one call to the next.
 */
#include "engine/decode/channel_downmix.h"

#include <algorithm>

namespace melodeck::decode {

// The clamp keeps the loops inside the fixed gain arrays.
StereoDownmix::StereoDownmix(const Speaker* speakers, int count) : channels_(std::clamp(count, 0, kMaxChannels)) {
  constexpr float kMinus3dB = 0.70710678f;
  float left_sum = 0, right_sum = 0;
  for (int c = 0; c < channels_; ++c) {
    float l = 0, r = 0;
    switch (speakers[c]) {
      case Speaker::kFrontLeft: l = 1; break;
      case Speaker::kFrontRight: r = 1; break;
      case Speaker::kFrontCenter: l = r = kMinus3dB; break;
      case Speaker::kLfe: break;
      case Speaker::kBackLeft:
      case Speaker::kSideLeft: l = kMinus3dB; break;
      case Speaker::kBackRight:
      case Speaker::kSideRight: r = kMinus3dB; break;
      case Speaker::kBackCenter: l = r = kMinus3dB * kMinus3dB; break;
    }
    left_[c] = l;
    right_[c] = r;
    left_sum += l;
    right_sum += r;
  }
  // One factor for both sides keeps their balance. In 5.1 a side sums to 1 + 0.707 + 0.707 =
  // 2.414, so the factor is about 0.414. The floor of 1.0 prevents amplification and division by
  // zero.
  const float scale = 1.0f / std::max({left_sum, right_sum, 1.0f});
  for (int c = 0; c < channels_; ++c) {
    left_[c] *= scale;
    right_[c] *= scale;
  }
}

StereoDownmix StereoDownmix::ForFlac(int channels) {
  using S = Speaker;
  static constexpr Speaker kLayouts[9][8] = {
      {}, {}, {},
      {S::kFrontLeft, S::kFrontRight, S::kFrontCenter},
      {S::kFrontLeft, S::kFrontRight, S::kBackLeft, S::kBackRight},
      {S::kFrontLeft, S::kFrontRight, S::kFrontCenter, S::kBackLeft, S::kBackRight},
      {S::kFrontLeft, S::kFrontRight, S::kFrontCenter, S::kLfe, S::kBackLeft, S::kBackRight},
      {S::kFrontLeft, S::kFrontRight, S::kFrontCenter, S::kLfe, S::kBackCenter, S::kSideLeft, S::kSideRight},
      {S::kFrontLeft, S::kFrontRight, S::kFrontCenter, S::kLfe, S::kBackLeft, S::kBackRight, S::kSideLeft,
       S::kSideRight},
  };
  // Other counts give an object with no channels, whose Mix writes silence.
  if (channels < 3 || channels > 8) return StereoDownmix();
  return StereoDownmix(kLayouts[channels], channels);
}

void StereoDownmix::Mix(const float* in, float* out, size_t frames) const {
  for (size_t i = 0; i < frames; ++i, in += channels_) {
    float l = 0, r = 0;
    for (int c = 0; c < channels_; ++c) {
      l += left_[c] * in[c];
      r += right_[c] * in[c];
    }
    out[2 * i] = l;
    out[2 * i + 1] = r;
  }
}

}  // namespace melodeck::decode
