// Many channels to stereo with the standard coefficients (front sides in full,
// centre and surrounds at -3 dB, a back centre at -3 dB into each surround side,
// LFE left out), scaled so that no output can exceed full scale. Portable.
#pragma once

#include <cstddef>

namespace melodeck::decode {

enum class Speaker { kFrontLeft, kFrontRight, kFrontCenter, kLfe, kBackLeft, kBackRight, kBackCenter, kSideLeft, kSideRight };

class StereoDownmix {
 public:
  StereoDownmix() = default;
  StereoDownmix(const Speaker* speakers, int count);
  // The layout of an FLAC stream of 3-8 channels (3.0, 4.0, 5.0, 5.1, 6.1, 7.1).
  static StereoDownmix ForFlac(int channels);
  int channels() const { return channels_; }
  // in: frames x channels() interleaved; out: frames x 2 interleaved.
  void Mix(const float* in, float* out, size_t frames) const;

 private:
  static constexpr int kMaxChannels = 8;
  int channels_ = 0;
  float left_[kMaxChannels] = {};
  float right_[kMaxChannels] = {};
};

}  // namespace melodeck::decode
