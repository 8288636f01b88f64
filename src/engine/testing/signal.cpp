/*
 * Generates sine tones and measures levels in sample buffers. Channel takes one channel out of an
 * interleaved result, and the measuring functions then work on a half-open index range, which the
 * caller must keep inside the vector and, for Rms and ToneLevel, non-empty.
 */
#include "engine/testing/signal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace melodeck::engine::test {

std::vector<float> Tone(double rate, double freq, size_t frames, float left, float right) {
  std::vector<float> v(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    double s = std::sin(2 * std::numbers::pi * freq * static_cast<double>(i) / rate);
    v[2 * i] = static_cast<float>(left * s);
    v[2 * i + 1] = static_cast<float>(right * s);
  }
  return v;
}

std::vector<float> MonoTone(double rate, double freq, size_t frames, float amp) {
  std::vector<float> v(frames);
  for (size_t i = 0; i < frames; ++i)
    v[i] = static_cast<float>(amp * std::sin(2 * std::numbers::pi * freq * static_cast<double>(i) / rate));
  return v;
}

std::vector<float> Channel(const std::vector<float>& inter, int channels, int ch) {
  std::vector<float> v(inter.size() / channels);
  for (size_t i = 0; i < v.size(); ++i) v[i] = inter[i * channels + ch];
  return v;
}

double Rms(const std::vector<float>& v, size_t from, size_t to) {
  double s = 0;
  for (size_t i = from; i < to; ++i) s += static_cast<double>(v[i]) * v[i];
  return std::sqrt(s / static_cast<double>(to - from));
}

// Takes a ratio of amplitudes, so 0.5 is about -6.02 dB. The floor turns silence into -240 dB
// instead of minus infinity.
double Db(double ratio) { return 20.0 * std::log10(std::max(ratio, 1e-12)); }

double ToneLevel(const std::vector<float>& v, double rate, double freq, size_t from, size_t to) {
  const double n = static_cast<double>(to - from);
  double re = 0, im = 0, wsum = 0;
  for (size_t i = from; i < to; ++i) {
    double t = static_cast<double>(i - from) / n;
    // The window fades out both ends of the range, so a tone need not fit it in whole periods and
    // distant frequencies leak little into the result.
    double w = 0.35875 - 0.48829 * std::cos(2 * std::numbers::pi * t) + 0.14128 * std::cos(4 * std::numbers::pi * t) -
               0.01168 * std::cos(6 * std::numbers::pi * t);
    double ph = 2 * std::numbers::pi * freq * static_cast<double>(i) / rate;
    re += w * v[i] * std::cos(ph);
    im += w * v[i] * std::sin(ph);
    wsum += w;
  }
  // A sine of amplitude A correlates to A / 2 times the window sum, hence the factor 2.
  return 2.0 * std::sqrt(re * re + im * im) / wsum;
}

double MaxStep(const std::vector<float>& v, size_t from, size_t to) {
  double m = 0;
  // The first comparison reaches back to v[from - 1]; index 0 has no predecessor.
  for (size_t i = std::max<size_t>(from, 1); i < to; ++i) m = std::max(m, std::fabs(static_cast<double>(v[i]) - v[i - 1]));
  return m;
}

}  // namespace melodeck::engine::test
