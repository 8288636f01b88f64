#include "engine/decode/synth.h"

#include <cmath>

#include "engine/decode/mpeg_tables.h"
#include "engine/decode/quad.h"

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

// Half-rate synthesis after its 16-point DCT: a[16] into the history ring.
// The ring is 1024 values although a slot's window reads only the newest 512,
// so that four slots can be written before any of them is windowed.
inline int WriteHalf(float* v, int* pos, const float* a) {
  *pos = (*pos - 32) & 1023;
  float* vv = v + *pos;
  // vv[0..7] = a[8..15], vv[8] = 0, vv[9..23] = -a[15..1], vv[24..31] = -a[0..7].
  QuadStore(vv, QuadLoad(a + 8));
  QuadStore(vv + 4, QuadLoad(a + 12));
  vv[8] = 0.0f;
  vv[9] = -a[15];
  vv[10] = -a[14];
  vv[11] = -a[13];
  QuadStore(vv + 12, -Reverse(QuadLoad(a + 9)));
  QuadStore(vv + 16, -Reverse(QuadLoad(a + 5)));
  QuadStore(vv + 20, -Reverse(QuadLoad(a + 1)));
  QuadStore(vv + 24, -QuadLoad(a));
  QuadStore(vv + 28, -QuadLoad(a + 4));
  return *pos;
}

// The decimated window over the ring for NS slots at positions p[], 16
// samples out per slot. Each output is two sums (the window's two blocks of 16
// per step, so that the additions of one do not wait for the other's) taken
// in the same order whatever NS is; the slots share the window's loads.
template <int NS>
inline void WindowHalf(const float* v, const int* p, float* out) {
  static const tables::Tables& t = tables::Get();
  const float* d = t.synth_window_half;
  for (int j = 0; j < 16; j += 4) {
    Quad sa[NS], sb[NS];
    for (int l = 0; l < NS; ++l) sa[l] = sb[l] = QuadZero();
    for (int i = 0; i < 8; ++i) {
      const Quad da = QuadLoad(d + 32 * i + j), db = QuadLoad(d + 32 * i + 16 + j);
      for (int l = 0; l < NS; ++l) {
        sa[l] = sa[l] + QuadLoad(v + ((p[l] + 64 * i) & 1023) + j) * da;
        sb[l] = sb[l] + QuadLoad(v + ((p[l] + 64 * i + 48) & 1023) + j) * db;
      }
    }
    for (int l = 0; l < NS; ++l) QuadStore(out + 16 * l + j, sa[l] + sb[l]);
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
  float a[16];
  DctII<16>(s, a);
  const int p = WriteHalf(v, pos, a);
  WindowHalf<1>(v, &p, out);
}

namespace {

// NS (1 to 4) slots: the DCTs side by side (the same operations per lane as
// SynthesizeHalf; unused lanes get zeros), the slots into the ring, then their
// windows together.
template <int NS>
void HalfSlots(float* v, int* pos, const float* s, int stride, float* out) {
  static const float kZero[16] = {};
  const float* row[4];
  for (int l = 0; l < 4; ++l) row[l] = l < NS ? s + l * stride : kZero;
  Quad in[16], a[16];
#ifdef MELODECK_SYNTH_SSE2
  for (int k = 0; k < 16; k += 4) {
    __m128 r0 = _mm_loadu_ps(row[0] + k), r1 = _mm_loadu_ps(row[1] + k);
    __m128 r2 = _mm_loadu_ps(row[2] + k), r3 = _mm_loadu_ps(row[3] + k);
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    in[k].v = r0;
    in[k + 1].v = r1;
    in[k + 2].v = r2;
    in[k + 3].v = r3;
  }
#else
  for (int k = 0; k < 16; ++k)
    for (int l = 0; l < 4; ++l) in[k].f[l] = row[l][k];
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
  int p[NS];
  for (int l = 0; l < NS; ++l) p[l] = WriteHalf(v, pos, lanes[l]);
  WindowHalf<NS>(v, p, out);
}

}  // namespace

void SynthesizeHalf4(float* v, int* pos, const float* s, int stride, float* out) {
  HalfSlots<4>(v, pos, s, stride, out);
}

void SynthesizeHalfSlots(float* v, int* pos, const float* s, int stride, int count, float* out) {
  for (; count >= 4; count -= 4, s += 4 * stride, out += 64) HalfSlots<4>(v, pos, s, stride, out);
  switch (count) {
    case 3: HalfSlots<3>(v, pos, s, stride, out); break;
    case 2: HalfSlots<2>(v, pos, s, stride, out); break;
    case 1: HalfSlots<1>(v, pos, s, stride, out); break;
    default: break;
  }
}

}  // namespace melodeck::decode
