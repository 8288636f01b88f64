// Fuzzes the frame decoder: the input is a sequence of commands, each a control
// byte followed by data. Control 0xFF resets the decoder (as a seek does),
// 0xFE toggles half rate, 0xFD toggles mono; any other value v takes the next
// (v * 16 + 4) bytes as one frame. A second decoder decodes the whole spectrum
// at half rate: both must give the same samples.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/decode/mpeg_frame_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static melodeck::decode::MpegFrameDecoder decoder, whole;
  static float out[2 * 1152], out_whole[2 * 1152];
  whole.set_half_rate_shortcuts(false);
  decoder.Reset();
  whole.Reset();
  bool half = false, mono = false;
  decoder.SetOptions(half, mono);
  whole.SetOptions(half, mono);
  size_t pos = 0;
  while (pos < size) {
    const uint8_t c = data[pos++];
    if (c == 0xFF) {
      decoder.Reset();
      whole.Reset();
      continue;
    }
    if (c == 0xFE || c == 0xFD) {
      if (c == 0xFE) half = !half;
      if (c == 0xFD) mono = !mono;
      decoder.SetOptions(half, mono);
      whole.SetOptions(half, mono);
      continue;
    }
    size_t n = size_t(c) * 16 + 4;
    if (n > size - pos) n = size - pos;
    // An exact-size copy so that any read past the frame is caught.
    std::vector<uint8_t> frame(data + pos, data + pos + n);
    const int samples = decoder.DecodeFrame(frame.data(), frame.size(), out, 1152);
    if (samples < 0 || samples > 1152) __builtin_trap();
    // Damaged data may decode loud (the 16-bit conversion clips), but never to NaN or infinity.
    // (A mono frame leaves the second channel's buffer as the frame before left it.)
    for (int ch = 0; ch < 2; ++ch)
      for (int i = 0; i < samples; ++i)
        if (!std::isfinite(out[ch * 1152 + i])) __builtin_trap();
    if (whole.DecodeFrame(frame.data(), frame.size(), out_whole, 1152) != samples) __builtin_trap();
    for (int ch = 0; ch < 2 && samples > 0; ++ch)
      if (std::memcmp(out + ch * 1152, out_whole + ch * 1152, sizeof(float) * size_t(samples)) != 0) __builtin_trap();
    pos += n;
  }
  return 0;
}
