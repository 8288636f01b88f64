// Polyphase synthesis filterbank: 32 subband samples in, 32 PCM samples out
// (or, at half rate, the lower 16 subbands in and 16 samples out).
#pragma once

namespace melodeck::decode {

// v: 1024-float history ring, *pos: its position; s: 32 subband samples.
void Synthesize(float* v, int* pos, const float* s, float* out);
// v: the same 1024-float ring; s: 32 subband samples, the lower 16 used.
void SynthesizeHalf(float* v, int* pos, const float* s, float* out);
// Four slots at once (subband samples s, s + stride, ...; 64 samples out), the
// same results as four calls of SynthesizeHalf.
void SynthesizeHalf4(float* v, int* pos, const float* s, int stride, float* out);
// Any number of slots, four at a time as far as they go: the same results as
// `count` calls of SynthesizeHalf.
void SynthesizeHalfSlots(float* v, int* pos, const float* s, int stride, int count, float* out);

}  // namespace melodeck::decode
