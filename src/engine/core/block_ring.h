// A ring of block copies: each posted audio block gets its own slot, which stays
// untouched until the ring comes round again, so a slow reader of the posted blocks
// never sees them change under it and the engine never waits for the reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace melodeck::engine {

class BlockRing {
 public:
  struct Slot {
    std::vector<int16_t> data;
    size_t bytes = 0;
    int32_t user = 0;
  };

  explicit BlockRing(size_t slots) : slots_(slots == 0 ? 1 : slots) {}
  size_t size() const { return slots_.size(); }

  // Copies a block into the next slot and returns its index.
  size_t Push(const int16_t* pcm, size_t bytes, int32_t user) {
    size_t index = next_;
    next_ = (next_ + 1) % slots_.size();
    Slot& s = slots_[index];
    size_t samples = bytes / sizeof(int16_t);
    if (s.data.size() < samples) s.data.resize(samples);
    if (samples > 0) std::memcpy(s.data.data(), pcm, samples * sizeof(int16_t));
    s.bytes = samples * sizeof(int16_t);
    s.user = user;
    return index;
  }
  Slot& at(size_t index) { return slots_[index]; }

 private:
  std::vector<Slot> slots_;
  size_t next_ = 0;
};

}  // namespace melodeck::engine
