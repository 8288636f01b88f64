/*
 * Decodes a whole song on its own thread, adds up the seconds and stores the total as the length
 * if it was not cancelled.
 */
#include "engine/core/length_scan.h"

#include <vector>

namespace melodeck::engine {
namespace {

constexpr size_t kScanFrames = 1024;

}  // namespace

LengthScan::LengthScan(DecoderOpener open, AtomicFloat* length)
    : thread_([this, open = std::move(open), length] { Run(open, length); }) {}

LengthScan::~LengthScan() {
  // The loop checks this between chunks, so the join waits for the current Decode at most, or for
  // the opener.
  cancel_ = true;
  thread_.join();
}

void LengthScan::Run(const DecoderOpener& open, AtomicFloat* length) {
  try {
    std::unique_ptr<decode::AudioDecoder> dec = open();
    if (!dec) return;
    std::vector<float> buf(kScanFrames * 2);
    double seconds = 0;
    while (!cancel_) {
      int rate = dec->Info().sample_rate;
      size_t n = dec->Decode(buf.data(), kScanFrames);
      if (n == 0) break;
      // Summed per chunk, so a rate that changes midway still counts correctly.
      if (rate > 0) seconds += static_cast<double>(n) / rate;
    }
    if (!cancel_ && seconds > 0) length->store(static_cast<float>(seconds));
  } catch (...) {
    // A decoder that fails midway leaves the estimate in place.
  }
}

}  // namespace melodeck::engine
