#include "engine/decode/synth.h"

#include <cmath>

#include "engine/decode/mpeg_tables.h"

#if defined(__SSE2__) && !defined(MELODECK_NO_SIMD)
#include <emmintrin.h>
#define MELODECK_SYNTH_SSE2 1
#endif

namespace melodeck::decode {

namespace {

// 1 / (2 cos(pi (2k + 1) / (2n))) for the even/odd split of a DCT-II of size n.
struct DctTables {
  float half32[16], half16[8], half8[4], half4[2], half2[1];
  DctTables() {
    Fill(half32, 32);
    Fill(half16, 16);
    Fill(half8, 8);
    Fill(half4, 4);
    Fill(half2, 2);
  }
  static void Fill(float* t, int n) {
    for (int k = 0; k < n / 2; ++k) t[k] = float(1.0 / (2.0 * std::cos(3.14159265358979323846 * (2 * k + 1) / (2.0 * n))));
  }
};

// Built at start-up, so the hot path has no first-use check.
const DctTables g_dct;

template <int N>
const float* HalfTable() {
  const DctTables& t = g_dct;
  if constexpr (N == 32) return t.half32;
  if constexpr (N == 16) return t.half16;
  if constexpr (N == 8) return t.half8;
  if constexpr (N == 4) return t.half4;
  return t.half2;
}

// Four values side by side (four time slots of half-rate synthesis), with the
// same IEEE single-precision operations with or without SSE2.
#ifdef MELODECK_SYNTH_SSE2
struct Quad {
  __m128 v;
};
inline Quad operator+(Quad a, Quad b) { return {_mm_add_ps(a.v, b.v)}; }
inline Quad operator-(Quad a, Quad b) { return {_mm_sub_ps(a.v, b.v)}; }
inline Quad operator*(Quad a, float b) { return {_mm_mul_ps(a.v, _mm_set1_ps(b))}; }
#else
struct Quad {
  float f[4];
};
inline Quad operator+(Quad a, Quad b) { return {{a.f[0] + b.f[0], a.f[1] + b.f[1], a.f[2] + b.f[2], a.f[3] + b.f[3]}}; }
inline Quad operator-(Quad a, Quad b) { return {{a.f[0] - b.f[0], a.f[1] - b.f[1], a.f[2] - b.f[2], a.f[3] - b.f[3]}}; }
inline Quad operator*(Quad a, float b) { return {{a.f[0] * b, a.f[1] * b, a.f[2] * b, a.f[3] * b}}; }
#endif

// Unnormalised DCT-II, out[j] = sum_k in[k] cos(pi j (2k + 1) / (2N)), by
// splitting into the DCTs of the sums and of the scaled differences. T is
// float, or Quad for four transforms at once.
template <int N, class T = float>
#if defined(__GNUC__)
[[gnu::always_inline]]
#endif
inline void DctII(const T* in, T* out) {
  if constexpr (N == 1) {
    out[0] = in[0];
  } else {
    constexpr int H = N / 2;
    const float* scale = HalfTable<N>();
    T g[H], h[H], gg[H], hh[H];
    for (int k = 0; k < H; ++k) {
      g[k] = in[k] + in[N - 1 - k];
      h[k] = (in[k] - in[N - 1 - k]) * scale[k];
    }
    DctII<H, T>(g, gg);
    DctII<H, T>(h, hh);
    for (int m = 0; m < H - 1; ++m) {
      out[2 * m] = gg[m];
      out[2 * m + 1] = hh[m] + hh[m + 1];
    }
    out[N - 2] = gg[H - 1];
    out[N - 1] = hh[H - 1];
  }
}

// acc[j] += a[j] * b[j] for j < n (n a multiple of 4); the same order of
// operations with or without SSE2, so both give identical results.
inline void MulAdd(float* acc, const float* a, const float* b, int n) {
#ifdef MELODECK_SYNTH_SSE2
  for (int j = 0; j < n; j += 4)
    _mm_storeu_ps(acc + j, _mm_add_ps(_mm_loadu_ps(acc + j), _mm_mul_ps(_mm_loadu_ps(a + j), _mm_loadu_ps(b + j))));
#else
  for (int j = 0; j < n; ++j) acc[j] += a[j] * b[j];
#endif
}


// acc[j] += a * b[j] for j < N, in the same order with or without SSE2.
template <int N>
inline void MulAddScalar(float* acc, float a, const float* b) {
#ifdef MELODECK_SYNTH_SSE2
  const __m128 va = _mm_set1_ps(a);
  for (int j = 0; j < N; j += 4) _mm_store_ps(acc + j, _mm_add_ps(_mm_load_ps(acc + j), _mm_mul_ps(va, _mm_load_ps(b + j))));
#else
  for (int j = 0; j < N; ++j) acc[j] += a * b[j];
#endif
}

// The odd outputs of the 32-point DCT as a 16 x 16 product, which vectorises
// better than splitting further: c[k][m] = cos(pi (2m + 1)(2k + 1) / 64).
struct OddTable {
  alignas(16) float c[16][16];
  OddTable() {
    for (int k = 0; k < 16; ++k)
      for (int m = 0; m < 16; ++m) c[k][m] = float(std::cos(3.14159265358979323846 * (2 * m + 1) * (2 * k + 1) / 64));
  }
};
const OddTable g_odd;

inline void Dct32(const float* in, float* out) {
  float g[16];
  alignas(16) float odd[16] = {};
  for (int k = 0; k < 16; ++k) g[k] = in[k] + in[31 - k];
  for (int k = 0; k < 16; ++k) MulAddScalar<16>(odd, in[k] - in[31 - k], g_odd.c[k]);
  float even[16];
  DctII<16>(g, even);
  for (int m = 0; m < 16; ++m) {
    out[2 * m] = even[m];
    out[2 * m + 1] = odd[m];
  }
}

// Half-rate synthesis after its 16-point DCT: a[16] into the history ring
// and the decimated window over it, 16 samples out.
inline void WindowHalf(float* v, int* pos, const float* a, float* out) {
  static const tables::Tables& t = tables::Get();
  *pos = (*pos - 32) & 511;
  float* vv = v + *pos;
  for (int i = 0; i < 8; ++i) vv[i] = a[i + 8];
  vv[8] = 0.0f;
  for (int i = 9; i < 24; ++i) vv[i] = -a[24 - i];
  for (int i = 24; i < 32; ++i) vv[i] = -a[i - 24];
  // Two sums (the window's two blocks of 16 per step) so that the additions
  // of one do not wait for the other's.
  const float* d = t.synth_window_half;
  const int p = *pos;
#ifdef MELODECK_SYNTH_SSE2
  __m128 sa[4], sb[4];
  for (int j = 0; j < 4; ++j) sa[j] = sb[j] = _mm_setzero_ps();
  for (int i = 0; i < 8; ++i) {
    const float* va = v + ((p + 64 * i) & 511);
    const float* vb = v + ((p + 64 * i + 48) & 511);
    const float* da = d + 32 * i;
    for (int j = 0; j < 4; ++j) {
      sa[j] = _mm_add_ps(sa[j], _mm_mul_ps(_mm_loadu_ps(va + 4 * j), _mm_load_ps(da + 4 * j)));
      sb[j] = _mm_add_ps(sb[j], _mm_mul_ps(_mm_loadu_ps(vb + 4 * j), _mm_load_ps(da + 16 + 4 * j)));
    }
  }
  for (int j = 0; j < 4; ++j) _mm_storeu_ps(out + 4 * j, _mm_add_ps(sa[j], sb[j]));
#else
  float sa[16] = {}, sb[16] = {};
  for (int i = 0; i < 8; ++i) {
    const float* va = v + ((p + 64 * i) & 511);
    const float* vb = v + ((p + 64 * i + 48) & 511);
    const float* da = d + 32 * i;
    for (int j = 0; j < 16; ++j) {
      sa[j] += va[j] * da[j];
      sb[j] += vb[j] * da[16 + j];
    }
  }
  for (int j = 0; j < 16; ++j) out[j] = sa[j] + sb[j];
#endif
}

}  // namespace

void Synthesize(float* v, int* pos, const float* s, float* out) {
  static const tables::Tables& t = tables::Get();
  *pos = (*pos - 64) & 1023;
  float* vv = v + *pos;
  float a[32];
  Dct32(s, a);
  for (int i = 0; i < 16; ++i) vv[i] = a[i + 16];
  vv[16] = 0.0f;
  for (int i = 17; i < 48; ++i) vv[i] = -a[48 - i];
  for (int i = 48; i < 64; ++i) vv[i] = -a[i - 48];
  // Window: blocks of 32 never wrap since the position is a multiple of 64.
  const float* d = t.synth_window;
  float acc[32] = {};
  for (int i = 0; i < 8; ++i) {
    MulAdd(acc, v + ((*pos + 128 * i) & 1023), d + 64 * i, 32);
    MulAdd(acc, v + ((*pos + 128 * i + 96) & 1023), d + 64 * i + 32, 32);
  }
  for (int j = 0; j < 32; ++j) out[j] = acc[j];
}

void SynthesizeHalf(float* v, int* pos, const float* s, float* out) {
  float a[16];
  DctII<16>(s, a);
  WindowHalf(v, pos, a, out);
}

void SynthesizeHalf4(float* v, int* pos, const float* s, int stride, float* out) {
  // The four DCTs side by side (the same operations per lane as SynthesizeHalf),
  // then the window slot by slot, since each slot's window reads the ring the
  // slots before it wrote.
  Quad in[16], a[16];
#ifdef MELODECK_SYNTH_SSE2
  for (int k = 0; k < 16; k += 4) {
    __m128 r0 = _mm_loadu_ps(s + k), r1 = _mm_loadu_ps(s + stride + k);
    __m128 r2 = _mm_loadu_ps(s + 2 * stride + k), r3 = _mm_loadu_ps(s + 3 * stride + k);
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    in[k].v = r0;
    in[k + 1].v = r1;
    in[k + 2].v = r2;
    in[k + 3].v = r3;
  }
#else
  for (int k = 0; k < 16; ++k)
    for (int l = 0; l < 4; ++l) in[k].f[l] = s[l * stride + k];
#endif
  DctII<16, Quad>(in, a);
  alignas(16) float lanes[4][16];
#ifdef MELODECK_SYNTH_SSE2
  for (int k = 0; k < 16; k += 4) {
    __m128 r0 = a[k].v, r1 = a[k + 1].v, r2 = a[k + 2].v, r3 = a[k + 3].v;
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    _mm_store_ps(lanes[0] + k, r0);
    _mm_store_ps(lanes[1] + k, r1);
    _mm_store_ps(lanes[2] + k, r2);
    _mm_store_ps(lanes[3] + k, r3);
  }
#else
  for (int k = 0; k < 16; ++k)
    for (int l = 0; l < 4; ++l) lanes[l][k] = a[k].f[l];
#endif
  for (int l = 0; l < 4; ++l) WindowHalf(v, pos, lanes[l], out + 16 * l);
}

}  // namespace melodeck::decode
