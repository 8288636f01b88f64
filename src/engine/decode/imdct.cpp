#include "engine/decode/imdct.h"

#include <cmath>

#include "engine/decode/quad.h"

namespace melodeck::decode {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The 36-point IMDCT is an 18-point DCT-IV, X[n] = sum x[k] cos(pi (2n+1)(2k+1) / 72),
// computed as X[n] = U[n] + U[n + 1] with U the DCT-II of x[k] / (2 cos(pi (2k+1) / 72)).
// The 18-point DCT-II splits into two 9-point ones, and each of those into
// two 4 x 4 products by the symmetry of its inputs.
struct Tables {
  float pre[18];      // 1 / (2 cos(pi (2k+1) / 72))
  float half18[9];    // 1 / (2 cos(pi (2k+1) / 36))
  float c9[9][4];     // cos(pi m (2k+1) / 18)
  Tables() {
    for (int k = 0; k < 18; ++k) pre[k] = float(1.0 / (2.0 * std::cos(kPi * (2 * k + 1) / 72)));
    for (int k = 0; k < 9; ++k) half18[k] = float(1.0 / (2.0 * std::cos(kPi * (2 * k + 1) / 36)));
    for (int m = 0; m < 9; ++m)
      for (int k = 0; k < 4; ++k) c9[m][k] = float(std::cos(kPi * m * (2 * k + 1) / 18));
  }
};
const Tables g_tables;

// 9-point DCT-II, out[m] = sum in[k] cos(pi m (2k+1) / 18): in[k] and in[8-k]
// meet with the same cosine, signed by the parity of m; in[4] only in even m.
inline void Dct9(const Quad* in, Quad* out) {
  const Tables& t = g_tables;
  Quad e[4], o[4];
  for (int k = 0; k < 4; ++k) {
    e[k] = in[k] + in[8 - k];
    o[k] = in[k] - in[8 - k];
  }
  out[0] = ((e[0] + e[1]) + (e[2] + e[3])) + in[4];
  for (int m = 2; m < 9; m += 2) {
    const Quad s = (e[0] * t.c9[m][0] + e[1] * t.c9[m][1]) + (e[2] * t.c9[m][2] + e[3] * t.c9[m][3]);
    out[m] = (m & 2) ? s - in[4] : s + in[4];
  }
  for (int m = 1; m < 9; m += 2)
    out[m] = (o[0] * t.c9[m][0] + o[1] * t.c9[m][1]) + (o[2] * t.c9[m][2] + o[3] * t.c9[m][3]);
}

// 18-point DCT-IV of x into X.
inline void Dct4x18(const Quad* x, Quad* X) {
  const Tables& t = g_tables;
  Quad u[18];
  for (int k = 0; k < 18; ++k) u[k] = x[k] * t.pre[k];
  Quad g[9], h[9], gg[9], hh[9];
  for (int k = 0; k < 9; ++k) {
    g[k] = u[k] + u[17 - k];
    h[k] = (u[k] - u[17 - k]) * t.half18[k];
  }
  Dct9(g, gg);
  Dct9(h, hh);
  Quad U[18];
  for (int m = 0; m < 8; ++m) {
    U[2 * m] = gg[m];
    U[2 * m + 1] = hh[m] + hh[m + 1];
  }
  U[16] = gg[8];
  U[17] = hh[8];
  for (int n = 0; n < 17; ++n) X[n] = U[n] + U[n + 1];
  X[17] = U[17];
}

}  // namespace

void ImdctLong4(const float* x, const float* win, float* overlap, float* out, int out_stride) {
  Quad in[18], X[18], ov[18];
  LoadColumns18(x, 18, in);
  Dct4x18(in, X);
  LoadColumns18(overlap, 18, ov);
  // IMDCT output n: X[n + 9] for n < 9, -X[26 - n] for n < 27, -X[n - 27] above.
  Quad z[36];
  for (int n = 0; n < 9; ++n) {
    z[n] = X[n + 9] * win[n];
    z[17 - n] = -X[n + 9] * win[17 - n];
    z[18 + n] = -X[8 - n] * win[18 + n];
    z[35 - n] = -X[8 - n] * win[35 - n];
  }
  for (int k = 0; k < 18; ++k) {
    Quad o = z[k] + ov[k];
    if (k & 1) o = NegateOddLanes(o);
    QuadStore(out + k * out_stride, o);
    ov[k] = z[k + 18];
  }
  StoreColumns18(overlap, 18, ov);
}

}  // namespace melodeck::decode
