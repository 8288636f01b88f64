/*
 * Copies a played block into a ring slot, fills the wave header of the same index and posts that
 * header's address to the target window. With no target set, the block is dropped before it is
 * copied.
 */
#include "engine/win32/window_notifier.h"

#include "contract/player_contract.h"

namespace melodeck::engine {

void WindowNotifier::BlockPlayed(const int16_t* pcm, size_t bytes, int32_t user) {
  HWND window = window_.load();
  if (!window) return;
  // Held through the post, so slot, header and message order stay matched.
  std::lock_guard<std::mutex> lock(mutex_);
  size_t index = ring_.Push(pcm, bytes, user);
  BlockRing::Slot& slot = ring_.at(index);
  WAVEHDR& h = headers_[index];
  h = WAVEHDR{};
  h.lpData = reinterpret_cast<LPSTR>(slot.data.data());
  h.dwBufferLength = static_cast<DWORD>(slot.bytes);
  h.dwBytesRecorded = static_cast<DWORD>(slot.bytes);
  // Sign-extended, so -44100 still reads back as -44100 from a 64-bit dwUser.
  h.dwUser = static_cast<DWORD_PTR>(static_cast<INT_PTR>(user));
  h.dwFlags = WHDR_DONE | WHDR_PREPARED;
  PostMessageA(window, kAudioBlockMessage, 0, reinterpret_cast<LPARAM>(&h));
}

int ThreadPriorityFor(int level) {
  switch (level) {
    case 1: return THREAD_PRIORITY_ABOVE_NORMAL;
    case 2: return THREAD_PRIORITY_HIGHEST;
    case 15: return THREAD_PRIORITY_TIME_CRITICAL;
    default: return THREAD_PRIORITY_NORMAL;
  }
}

void SetCurrentThreadLevel(int level) { SetThreadPriority(GetCurrentThread(), ThreadPriorityFor(level)); }

}  // namespace melodeck::engine
