// Fuzzes the frame decoder: the input is a sequence of commands, each a control
// byte followed by data. Control 0xFF resets the decoder (as a seek does),
// 0xFE toggles half rate, 0xFD toggles mono; any other value v takes the next
// (v * 16 + 4) bytes as one frame.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/decode/mpeg_frame_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static melodeck::decode::MpegFrameDecoder decoder;
  static float out[2 * 1152];
  decoder.Reset();
  bool half = false, mono = false;
  decoder.SetOptions(half, mono);
  size_t pos = 0;
  while (pos < size) {
    const uint8_t c = data[pos++];
    if (c == 0xFF) {
      decoder.Reset();
      continue;
    }
    if (c == 0xFE || c == 0xFD) {
      if (c == 0xFE) half = !half;
      if (c == 0xFD) mono = !mono;
      decoder.SetOptions(half, mono);
      continue;
    }
    size_t n = size_t(c) * 16 + 4;
    if (n > size - pos) n = size - pos;
    // An exact-size copy so that any read past the frame is caught.
    std::vector<uint8_t> frame(data + pos, data + pos + n);
    const int samples = decoder.DecodeFrame(frame.data(), frame.size(), out, 1152);
    if (samples < 0 || samples > 1152) __builtin_trap();
    // Damaged data may decode loud (the 16-bit conversion clips), but never to NaN or infinity.
    for (int i = 0; i < samples; ++i)
      if (!std::isfinite(out[i])) __builtin_trap();
    pos += n;
  }
  return 0;
}
