// Four floats side by side, with the same IEEE single-precision operations per
// lane with or without SSE2, so both builds give identical results.
#pragma once

#if defined(__SSE2__) && !defined(MELODECK_NO_SIMD)
#include <emmintrin.h>
#define MELODECK_QUAD_SSE2 1
#endif

namespace melodeck::decode {

#ifdef MELODECK_QUAD_SSE2
// Lane 0 is the lowest element of v, the same one that f[0] holds in the scalar version below.
struct Quad {
  __m128 v;
};
inline Quad operator+(Quad a, Quad b) { return {_mm_add_ps(a.v, b.v)}; }
inline Quad operator-(Quad a, Quad b) { return {_mm_sub_ps(a.v, b.v)}; }
inline Quad operator*(Quad a, Quad b) { return {_mm_mul_ps(a.v, b.v)}; }
inline Quad operator*(Quad a, float b) { return {_mm_mul_ps(a.v, _mm_set1_ps(b))}; }
// Flips only the sign bits. Subtracting from zero would turn +0 into +0, where the scalar -a gives
// -0, and the two builds would differ.
inline Quad operator-(Quad a) { return {_mm_xor_ps(a.v, _mm_set1_ps(-0.0f))}; }
inline Quad QuadZero() { return {_mm_setzero_ps()}; }
// The unaligned forms are used here and in QuadStore, so p needs no 16-byte alignment, just four
// floats.
inline Quad QuadLoad(const float* p) { return {_mm_loadu_ps(p)}; }
inline void QuadStore(float* p, Quad a) { _mm_storeu_ps(p, a.v); }
// Lanes 1 and 3 negated.
inline Quad NegateOddLanes(Quad a) { return {_mm_xor_ps(a.v, _mm_setr_ps(0.0f, -0.0f, 0.0f, -0.0f))}; }
// The lanes in reverse order.
inline Quad Reverse(Quad a) { return {_mm_shuffle_ps(a.v, a.v, _MM_SHUFFLE(0, 1, 2, 3))}; }
#else
struct Quad {
  float f[4];
};
inline Quad operator+(Quad a, Quad b) { return {{a.f[0] + b.f[0], a.f[1] + b.f[1], a.f[2] + b.f[2], a.f[3] + b.f[3]}}; }
inline Quad operator-(Quad a, Quad b) { return {{a.f[0] - b.f[0], a.f[1] - b.f[1], a.f[2] - b.f[2], a.f[3] - b.f[3]}}; }
inline Quad operator*(Quad a, Quad b) { return {{a.f[0] * b.f[0], a.f[1] * b.f[1], a.f[2] * b.f[2], a.f[3] * b.f[3]}}; }
inline Quad operator*(Quad a, float b) { return {{a.f[0] * b, a.f[1] * b, a.f[2] * b, a.f[3] * b}}; }
inline Quad operator-(Quad a) { return {{-a.f[0], -a.f[1], -a.f[2], -a.f[3]}}; }
inline Quad QuadZero() { return {{0.0f, 0.0f, 0.0f, 0.0f}}; }
inline Quad QuadLoad(const float* p) { return {{p[0], p[1], p[2], p[3]}}; }
inline void QuadStore(float* p, Quad a) {
  for (int l = 0; l < 4; ++l) p[l] = a.f[l];
}
inline Quad NegateOddLanes(Quad a) { return {{a.f[0], -a.f[1], a.f[2], -a.f[3]}}; }
inline Quad Reverse(Quad a) { return {{a.f[3], a.f[2], a.f[1], a.f[0]}}; }
#endif

// rows[l * row_stride + k] for k < 18 into q[k] lane l, four rows.
inline void LoadColumns18(const float* rows, int row_stride, Quad* q) {
#ifdef MELODECK_QUAD_SSE2
  const float* r0 = rows;
  const float* r1 = rows + row_stride;
  const float* r2 = rows + 2 * row_stride;
  const float* r3 = rows + 3 * row_stride;
  for (int k = 0; k < 16; k += 4) {
    __m128 a = _mm_loadu_ps(r0 + k), b = _mm_loadu_ps(r1 + k), c = _mm_loadu_ps(r2 + k), d = _mm_loadu_ps(r3 + k);
    // After the transpose each register holds one column of the four rows: at k = 4, b becomes
    // r0[5], r1[5], r2[5], r3[5].
    _MM_TRANSPOSE4_PS(a, b, c, d);
    q[k].v = a;
    q[k + 1].v = b;
    q[k + 2].v = c;
    q[k + 3].v = d;
  }
  // 18 is not a multiple of 4. A four-wide load at column 16 would reach two floats past the row,
  // so the last two columns are gathered one by one.
  for (int k = 16; k < 18; ++k) q[k].v = _mm_setr_ps(r0[k], r1[k], r2[k], r3[k]);
#else
  // With row_stride 18, column 5 of lane 2 comes from rows[41].
  for (int k = 0; k < 18; ++k)
    for (int l = 0; l < 4; ++l) q[k].f[l] = rows[l * row_stride + k];
#endif
}

// The inverse of LoadColumns18.
inline void StoreColumns18(float* rows, int row_stride, const Quad* q) {
#ifdef MELODECK_QUAD_SSE2
  float* r0 = rows;
  float* r1 = rows + row_stride;
  float* r2 = rows + 2 * row_stride;
  float* r3 = rows + 3 * row_stride;
  for (int k = 0; k < 16; k += 4) {
    __m128 a = q[k].v, b = q[k + 1].v, c = q[k + 2].v, d = q[k + 3].v;
    // A transpose undoes itself, so the macro used for loading also turns columns back into rows.
    _MM_TRANSPOSE4_PS(a, b, c, d);
    _mm_storeu_ps(r0 + k, a);
    _mm_storeu_ps(r1 + k, b);
    _mm_storeu_ps(r2 + k, c);
    _mm_storeu_ps(r3 + k, d);
  }
  // A four-wide store here would overwrite elements 18 and 19 of each row, which are the start of
  // the next row when row_stride is 18.
  for (int k = 16; k < 18; ++k) {
    // _mm_store_ps needs a 16-byte aligned target.
    alignas(16) float t[4];
    _mm_store_ps(t, q[k].v);
    r0[k] = t[0];
    r1[k] = t[1];
    r2[k] = t[2];
    r3[k] = t[3];
  }
#else
  for (int k = 0; k < 18; ++k)
    for (int l = 0; l < 4; ++l) rows[l * row_stride + k] = q[k].f[l];
#endif
}

}  // namespace melodeck::decode
