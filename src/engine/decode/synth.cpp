#include "engine/decode/synth.h"

#include "engine/decode/mpeg_tables.h"

namespace melodeck::decode {

void Synthesize(float* v, int* pos, const float* s, float* out) {
  const auto& t = tables::Get();
  *pos = (*pos - 64) & 1023;
  float* vv = v + *pos;
  // A[j] = sum_k s[k] cos(j (2k+1) pi / 64); V follows from A by symmetry.
  float a[33];
  for (int j = 0; j < 32; ++j) {
    const float* c = t.dct32[j];
    float acc = 0.0f;
    for (int k = 0; k < 32; ++k) acc += c[k] * s[k];
    a[j] = acc;
  }
  a[32] = 0.0f;
  for (int i = 0; i < 16; ++i) vv[i] = a[i + 16];
  vv[16] = 0.0f;
  for (int i = 17; i < 48; ++i) vv[i] = -a[48 - i];
  for (int i = 48; i < 64; ++i) vv[i] = -a[i - 48];
  const float* d = t.synth_window;
  for (int j = 0; j < 32; ++j) {
    float acc = 0.0f;
    for (int i = 0; i < 8; ++i) {
      acc += v[(*pos + 128 * i + j) & 1023] * d[64 * i + j];
      acc += v[(*pos + 128 * i + 96 + j) & 1023] * d[64 * i + 32 + j];
    }
    out[j] = acc;
  }
}

void SynthesizeHalf(float* v, int* pos, const float* s, float* out) {
  const auto& t = tables::Get();
  *pos = (*pos - 32) & 511;
  float* vv = v + *pos;
  // Same structure with 16 bands: A[j] = sum_k s[k] cos(j (2k+1) pi / 32).
  float a[17];
  for (int j = 0; j < 16; ++j) {
    const float* c = t.dct16[j];
    float acc = 0.0f;
    for (int k = 0; k < 16; ++k) acc += c[k] * s[k];
    a[j] = acc;
  }
  a[16] = 0.0f;
  for (int i = 0; i < 8; ++i) vv[i] = a[i + 8];
  vv[8] = 0.0f;
  for (int i = 9; i < 24; ++i) vv[i] = -a[24 - i];
  for (int i = 24; i < 32; ++i) vv[i] = -a[i - 24];
  const float* d = t.synth_window_half;
  for (int j = 0; j < 16; ++j) {
    float acc = 0.0f;
    for (int i = 0; i < 8; ++i) {
      acc += v[(*pos + 64 * i + j) & 511] * d[32 * i + j];
      acc += v[(*pos + 64 * i + 48 + j) & 511] * d[32 * i + 16 + j];
    }
    out[j] = acc;
  }
}

}  // namespace melodeck::decode
