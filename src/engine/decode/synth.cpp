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

// Unnormalised DCT-II, out[j] = sum_k in[k] cos(pi j (2k + 1) / (2N)), by
// splitting into the DCTs of the sums and of the scaled differences.
template <int N>
#if defined(__GNUC__)
[[gnu::always_inline]]
#endif
inline void DctII(const float* in, float* out) {
  if constexpr (N == 1) {
    out[0] = in[0];
  } else {
    constexpr int H = N / 2;
    const float* scale = HalfTable<N>();
    float g[H], h[H], gg[H], hh[H];
    for (int k = 0; k < H; ++k) {
      g[k] = in[k] + in[N - 1 - k];
      h[k] = (in[k] - in[N - 1 - k]) * scale[k];
    }
    DctII<H>(g, gg);
    DctII<H>(h, hh);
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
  alignas(16) float c16[8][8];  // the same for the 16-point DCT of half-rate synthesis
  OddTable() {
    for (int k = 0; k < 16; ++k)
      for (int m = 0; m < 16; ++m) c[k][m] = float(std::cos(3.14159265358979323846 * (2 * m + 1) * (2 * k + 1) / 64));
    for (int k = 0; k < 8; ++k)
      for (int m = 0; m < 8; ++m) c16[k][m] = float(std::cos(3.14159265358979323846 * (2 * m + 1) * (2 * k + 1) / 32));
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

inline void Dct16(const float* in, float* out) {
  float g[8];
  alignas(16) float odd[8] = {};
  for (int k = 0; k < 8; ++k) g[k] = in[k] + in[15 - k];
  for (int k = 0; k < 8; ++k) MulAddScalar<8>(odd, in[k] - in[15 - k], g_odd.c16[k]);
  float even[8];
  DctII<8>(g, even);
  for (int m = 0; m < 8; ++m) {
    out[2 * m] = even[m];
    out[2 * m + 1] = odd[m];
  }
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
  static const tables::Tables& t = tables::Get();
  *pos = (*pos - 32) & 511;
  float* vv = v + *pos;
  float a[16];
  Dct16(s, a);
  for (int i = 0; i < 8; ++i) vv[i] = a[i + 8];
  vv[8] = 0.0f;
  for (int i = 9; i < 24; ++i) vv[i] = -a[24 - i];
  for (int i = 24; i < 32; ++i) vv[i] = -a[i - 24];
  const float* d = t.synth_window_half;
  float acc[16] = {};
  for (int i = 0; i < 8; ++i) {
    MulAdd(acc, v + ((*pos + 64 * i) & 511), d + 32 * i, 16);
    MulAdd(acc, v + ((*pos + 64 * i + 48) & 511), d + 32 * i + 16, 16);
  }
  for (int j = 0; j < 16; ++j) out[j] = acc[j];
}

}  // namespace melodeck::decode
