// Second-order IIR sections in transposed direct form II, in double precision so
// that narrow low-frequency bands stay quiet at 44.1 kHz. Designs follow the usual
// bilinear-transform recipes (peaking, shelves, Butterworth halves).
#pragma once

#include <cmath>
#include <complex>

namespace melodeck::engine {

struct BiquadCoeffs {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;  // a0 normalised to 1

  static BiquadCoeffs Peaking(double rate, double freq, double q, double gain_db);
  static BiquadCoeffs LowShelf(double rate, double freq, double gain_db);
  static BiquadCoeffs HighShelf(double rate, double freq, double gain_db);
  static BiquadCoeffs LowPass(double rate, double freq, double q);
  static BiquadCoeffs HighPass(double rate, double freq, double q);

  // Magnitude of the response at freq, as a plain factor.
  double Magnitude(double rate, double freq) const;
  double MagnitudeDb(double rate, double freq) const { return 20.0 * std::log10(Magnitude(rate, freq)); }
};

struct BiquadState {
  double z1 = 0, z2 = 0;

  double Step(const BiquadCoeffs& c, double x) {
    double y = c.b0 * x + z1;
    z1 = c.b1 * x - c.a1 * y + z2;
    z2 = c.b2 * x - c.a2 * y;
    return y;
  }
};

}  // namespace melodeck::engine
