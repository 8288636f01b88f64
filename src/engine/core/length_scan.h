// The exact length of a song whose header only gave an estimate: the whole song is
// decoded cheaply on a thread of its own and the length published when it is done.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "engine/core/variables.h"
#include "engine/decode/audio_decoder.h"

namespace melodeck::engine {

class LengthScan {
 public:
  using DecoderOpener = std::function<std::unique_ptr<decode::AudioDecoder>()>;
  // Starts at once; the length lands in *length unless the scan is cancelled first.
  LengthScan(DecoderOpener open, AtomicFloat* length);
  // Cancels the scan and waits for its thread.
  ~LengthScan();
  LengthScan(const LengthScan&) = delete;
  LengthScan& operator=(const LengthScan&) = delete;

 private:
  void Run(const DecoderOpener& open, AtomicFloat* length);

  std::atomic<bool> cancel_{false};
  std::thread thread_;
};

}  // namespace melodeck::engine
