// The engine's variables, at fixed addresses for the life of the engine. The player
// reads them through plain pointers at any time, so each one is a lock-free 32-bit
// atomic with the layout of the plain type.
#pragma once

#include <atomic>
#include <cstdint>

namespace melodeck::engine {

using AtomicInt = std::atomic<int32_t>;
using AtomicFloat = std::atomic<float>;
static_assert(sizeof(AtomicInt) == 4 && AtomicInt::is_always_lock_free);
static_assert(sizeof(AtomicFloat) == 4 && AtomicFloat::is_always_lock_free);

// Laid out like PlayerStreamInfo: six 32-bit ints.
struct AtomicStreamInfo {
  AtomicInt kind{0};
  AtomicInt mpeg_version{0};
  AtomicInt layer{0};
  AtomicInt bit_rate{0};
  AtomicInt channel_mode{0};
  AtomicInt sample_rate{0};
};
static_assert(sizeof(AtomicStreamInfo) == 24);

struct EngineVariables {
  AtomicInt state{0};
  AtomicFloat length{0};
  AtomicFloat position{0};
  AtomicFloat volume{100};
  AtomicFloat pan{0};
  AtomicFloat speed{100};
  AtomicInt quality{0};  // written by the player: 1 = decode at half rate
  AtomicInt channel{0};  // written by the player: 1 = mono
  AtomicFloat gap{0};    // written by the player too
  AtomicFloat limit{0};
  AtomicInt eq_state{0};
  AtomicInt te_state{0};
  AtomicInt cr_state{0};
  AtomicInt ws_state{0};
  AtomicInt vr_state{0};
  AtomicStreamInfo stream_info;
  AtomicFloat progress{0};
};

}  // namespace melodeck::engine
