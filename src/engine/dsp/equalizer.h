// The 16-band graphic equalizer.
//
// Band k (0-based) is centred at 20 Hz * 1000^((k + 0.5) / 16): evenly spaced on a
// log scale over 20 Hz ... 20 kHz, 0.62 octave apart:
//   25, 38, 59, 90, 139, 214, 330, 508, 782, 1204, 1854, 2855, 4397, 6771, 10427, 16056 Hz
// Gains are linear factors 0.5 ... 1.5 (1.0 flat); the pre-amplifier 0.6 ... 1.4 scales
// everything. Each band is a peaking section; because neighbouring sections overlap,
// their gains are solved together so that the response at every band centre is exactly
// gain[k] * preamp (the curve), with smooth transitions between centres. Bands at or
// above 0.45 x the sampling rate are left out (at half-rate decoding the top ones).
// A flat curve is not processed at all, so it is bit-transparent; curve changes
// crossfade between the old and the new filters over a few milliseconds.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "engine/dsp/biquad.h"

namespace melodeck::engine {

constexpr int kEqBands = 16;

double EqualizerCentre(int band);

struct EqualizerCurve {
  std::array<float, kEqBands> gains{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  float preamp = 1.0f;

  // Takes 17 values as the player sends them; out-of-range or non-finite values are clamped.
  static EqualizerCurve FromValues(const float* values);
  bool IsFlat() const;
  bool operator==(const EqualizerCurve&) const = default;
};

class Equalizer {
 public:
  void Configure(int rate, int channels);
  void SetCurve(const EqualizerCurve& curve);
  const EqualizerCurve& curve() const { return curve_; }
  // Filters interleaved frames in place.
  void Process(float* buf, size_t frames);
  void Reset();
  // The response the current filters realise at freq, in dB (preamp included).
  double ResponseDb(double freq) const;

 private:
  struct Bank {
    std::array<BiquadCoeffs, kEqBands> coeffs;
    std::array<std::array<BiquadState, 2>, kEqBands> state;
    double preamp = 1.0;
  };
  void Design(Bank& bank) const;
  void RunBank(Bank& bank, const float* in, double* out, size_t frames) const;

  int rate_ = 44100;
  int channels_ = 2;
  int active_bands_ = kEqBands;
  EqualizerCurve curve_;
  Bank banks_[2];
  int current_ = 0;
  size_t fade_left_ = 0;
  size_t fade_length_ = 441;
  std::vector<double> work_, old_work_;
};

}  // namespace melodeck::engine
