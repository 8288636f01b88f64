/*
 * Computes second-order filter coefficients from a sampling rate, a frequency and a Q or gain, and
 * evaluates the response they produce. Each design derives its terms from the angular frequency
 * and passes six raw coefficients through Normalised, which divides a0 out. Callers must pass a
 * non-zero rate and q, with freq between 0 and half the rate.
 */
#include "engine/dsp/biquad.h"

#include <numbers>

namespace melodeck::engine {
namespace {

BiquadCoeffs Normalised(double b0, double b1, double b2, double a0, double a1, double a2) {
  BiquadCoeffs c;
  c.b0 = b0 / a0;
  c.b1 = b1 / a0;
  c.b2 = b2 / a0;
  c.a1 = a1 / a0;
  c.a2 = a2 / a0;
  return c;
}

// Radians per sample: 1000 Hz at a rate of 48000 gives about 0.131, and half the rate gives pi.
double Omega(double rate, double freq) { return 2.0 * std::numbers::pi * freq / rate; }

}  // namespace

BiquadCoeffs BiquadCoeffs::Peaking(double rate, double freq, double q, double gain_db) {
  // Divided by 40, not 20, because a scales the numerator and divides the denominator, so the gain
  // at freq is a squared: +6 dB gives 1.413 here and 1.995 there.
  double a = std::pow(10.0, gain_db / 40.0);
  double w = Omega(rate, freq);
  double alpha = std::sin(w) / (2.0 * q);
  double cw = std::cos(w);
  return Normalised(1 + alpha * a, -2 * cw, 1 - alpha * a, 1 + alpha / a, -2 * cw, 1 - alpha / a);
}

// Shelves with slope 1 (the steepest without overshoot).
BiquadCoeffs BiquadCoeffs::LowShelf(double rate, double freq, double gain_db) {
  double a = std::pow(10.0, gain_db / 40.0);
  double w = Omega(rate, freq);
  double cw = std::cos(w);
  double alpha = std::sin(w) / 2.0 * std::sqrt(2.0);
  double sa = 2 * std::sqrt(a) * alpha;
  return Normalised(a * ((a + 1) - (a - 1) * cw + sa), 2 * a * ((a - 1) - (a + 1) * cw),
                    a * ((a + 1) - (a - 1) * cw - sa), (a + 1) + (a - 1) * cw + sa,
                    -2 * ((a - 1) + (a + 1) * cw), (a + 1) + (a - 1) * cw - sa);
}

BiquadCoeffs BiquadCoeffs::HighShelf(double rate, double freq, double gain_db) {
  double a = std::pow(10.0, gain_db / 40.0);
  double w = Omega(rate, freq);
  double cw = std::cos(w);
  double alpha = std::sin(w) / 2.0 * std::sqrt(2.0);
  double sa = 2 * std::sqrt(a) * alpha;
  return Normalised(a * ((a + 1) + (a - 1) * cw + sa), -2 * a * ((a - 1) + (a + 1) * cw),
                    a * ((a + 1) + (a - 1) * cw - sa), (a + 1) - (a - 1) * cw + sa,
                    2 * ((a - 1) - (a + 1) * cw), (a + 1) - (a - 1) * cw - sa);
}

BiquadCoeffs BiquadCoeffs::LowPass(double rate, double freq, double q) {
  double w = Omega(rate, freq);
  double cw = std::cos(w);
  double alpha = std::sin(w) / (2.0 * q);
  // Numerator and denominator both sum to 2 (1 - cw), which makes the gain at 0 Hz exactly 1.
  return Normalised((1 - cw) / 2, 1 - cw, (1 - cw) / 2, 1 + alpha, -2 * cw, 1 - alpha);
}

BiquadCoeffs BiquadCoeffs::HighPass(double rate, double freq, double q) {
  double w = Omega(rate, freq);
  double cw = std::cos(w);
  double alpha = std::sin(w) / (2.0 * q);
  return Normalised((1 + cw) / 2, -(1 + cw), (1 + cw) / 2, 1 + alpha, -2 * cw, 1 - alpha);
}

double BiquadCoeffs::Magnitude(double rate, double freq) const {
  // The response is the transfer function on the unit circle; z1 stands for one sample of delay.
  std::complex<double> z1 = std::polar(1.0, -Omega(rate, freq));
  std::complex<double> z2 = z1 * z1;
  return std::abs((b0 + b1 * z1 + b2 * z2) / (1.0 + a1 * z1 + a2 * z2));
}

}  // namespace melodeck::engine
