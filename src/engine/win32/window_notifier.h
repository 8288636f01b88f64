// Posts each played block to the player's window as the audio block message, with a
// wave header whose data, length and user value (the rate, negative for mono) point
// into a ring of copies: a slot is reused only after 64 further blocks (about three
// seconds at the default buffer size), so a slow player reads intact data and posting
// never waits for it.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "engine/core/block_ring.h"
#include "engine/core/output.h"

namespace melodeck::engine {

class WindowNotifier : public BlockListener {
 public:
  static constexpr size_t kSlots = 64;
  WindowNotifier() : ring_(kSlots), headers_(kSlots) {}
  void SetTarget(void* window) { window_.store(static_cast<HWND>(window)); }
  void BlockPlayed(const int16_t* pcm, size_t bytes, int32_t user) override;

 private:
  std::atomic<HWND> window_{nullptr};
  std::mutex mutex_;
  BlockRing ring_;
  std::vector<WAVEHDR> headers_;
};

// psPriority to a thread priority: 0 normal, 1 above normal, 2 highest,
// 15 time critical; anything else normal.
int ThreadPriorityFor(int level);
void SetCurrentThreadLevel(int level);

}  // namespace melodeck::engine
