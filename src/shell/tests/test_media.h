// Songs and skin pictures the player's Windows tests make for themselves.
#pragma once

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "engine/decode/wav_writer.h"

namespace melodeck::testmedia {

inline constexpr int kToneRate = 44100;

// A stereo 16-bit WAV of one sine tone, the same on both channels.
inline void WriteTone(const std::string& path, double frequency, double seconds, int amplitude = 12000) {
  const auto frames = static_cast<uint32_t>(kToneRate * seconds);
  std::vector<int16_t> samples(static_cast<size_t>(frames) * 2);
  for (uint32_t i = 0; i < frames; ++i) {
    const auto v = static_cast<int16_t>(amplitude * std::sin(2 * 3.14159265358979 * frequency * i / kToneRate));
    samples[2 * i] = samples[2 * i + 1] = v;
  }
  decode::WriteWavFile(path, kToneRate, 2, samples);
}

// A 24-bit picture of one colour (r, g, b), as a skin bitmap.
inline void WriteSolidBitmap(const std::string& path, int width, int height, uint8_t r, uint8_t g, uint8_t b) {
  const int row = (width * 3 + 3) & ~3;
  const uint32_t image = static_cast<uint32_t>(row * height);
  std::string data(54 + image, '\0');
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) data[at + i] = static_cast<char>(v >> (8 * i));
  };
  data[0] = 'B';
  data[1] = 'M';
  put32(2, 54 + image);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  put32(22, static_cast<uint32_t>(height));
  data[26] = 1;
  data[28] = 24;
  put32(34, image);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const size_t at = 54 + static_cast<size_t>(y * row + x * 3);
      data[at] = static_cast<char>(b);
      data[at + 1] = static_cast<char>(g);
      data[at + 2] = static_cast<char>(r);
    }
  std::ofstream(path, std::ios::binary) << data;
}

}  // namespace melodeck::testmedia
