// The four sound effects. Each filters interleaved frames in place and keeps its own
// state; the chain decides when they run and fades them in and out.
//
// Techno Enhancer: bass and presence emphasis. A low shelf at 90 Hz and a peak at
//   3.5 kHz (Q 0.9): level 1 adds +4 dB and +3 dB, level 2 (and above) +8 dB and +6 dB.
//   Around 700 Hz the level stays within 1.5 dB.
// Crystalizer: restores high-frequency detail that lossy coding dulls: a high shelf at
//   6 kHz, +6 dB above it, less than 0.5 dB below 1 kHz.
// Wide Stereo: the side signal (L - R) / 2 is raised by 6 dB (x 2), the mid (L + R) / 2
//   is kept, so centred sound is untouched and the image widens.
// Vocal Reducer: removes the centre of the stereo image above 200 Hz while keeping the
//   bass. A fourth-order crossover (two Butterworth halves each way) splits at 200 Hz:
//   L' = low(L) + high(L - R), R' = low(R) + high(R - L). A centred 1 kHz tone falls by
//   more than 50 dB; a tone on one side only keeps its level on that side; centred bass
//   passes. Mono sound is left alone by both stereo effects.
#pragma once

#include <array>
#include <cstddef>

#include "engine/dsp/biquad.h"

namespace melodeck::engine {

class TechnoEnhancer {
 public:
  void Configure(int rate, int channels, int level);
  void Process(float* buf, size_t frames);
  void Reset();

 private:
  int channels_ = 2;
  BiquadCoeffs shelf_, peak_;
  std::array<std::array<BiquadState, 2>, 2> state_{};
};

class Crystalizer {
 public:
  void Configure(int rate, int channels);
  void Process(float* buf, size_t frames);
  void Reset();

 private:
  int channels_ = 2;
  BiquadCoeffs shelf_;
  std::array<BiquadState, 2> state_{};
};

class WideStereo {
 public:
  void Configure(int channels) { channels_ = channels; }
  void Process(float* buf, size_t frames);
  void Reset() {}

 private:
  int channels_ = 2;
};

class VocalReducer {
 public:
  void Configure(int rate, int channels);
  void Process(float* buf, size_t frames);
  void Reset();

 private:
  int channels_ = 2;
  BiquadCoeffs low_, high_;
  // Per path: two cascaded sections. Paths: low L, low R, high (L-R).
  std::array<std::array<BiquadState, 2>, 3> state_{};
};

}  // namespace melodeck::engine
