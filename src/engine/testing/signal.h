// Small signal tools for the DSP tests: tones, levels, single frequencies.
#pragma once

#include <cstddef>
#include <vector>

namespace melodeck::engine::test {

// Interleaved tone: amplitude per channel (0 leaves a channel silent).
std::vector<float> Tone(double rate, double freq, size_t frames, float left, float right);
std::vector<float> MonoTone(double rate, double freq, size_t frames, float amp);
// One channel of interleaved samples.
std::vector<float> Channel(const std::vector<float>& inter, int channels, int ch);
// RMS of v[from, to).
double Rms(const std::vector<float>& v, size_t from, size_t to);
double Db(double ratio);
// Amplitude of the component at freq (Blackman-Harris windowed correlation) in v[from, to).
double ToneLevel(const std::vector<float>& v, double rate, double freq, size_t from, size_t to);
// Largest |v[i] - v[i-1]| in [from, to).
double MaxStep(const std::vector<float>& v, size_t from, size_t to);

}  // namespace melodeck::engine::test
