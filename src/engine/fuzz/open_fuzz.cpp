// The engine's open and play path over arbitrary bytes: the first byte picks the file
// kind and the quality/channel options, the rest is the file. Played through an output
// that takes audio as fast as it comes, for at most a moment.
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "contract/player_contract.h"
#include "engine/core/engine.h"

namespace {

using namespace melodeck;

class Bytes : public decode::ByteSource {
 public:
  explicit Bytes(std::vector<uint8_t> d) : d_(std::move(d)) {}
  int64_t Size() const override { return static_cast<int64_t>(d_.size()); }
  size_t ReadAt(int64_t offset, void* dst, size_t n) override {
    if (offset < 0 || static_cast<uint64_t>(offset) >= d_.size()) return 0;
    n = std::min(n, d_.size() - static_cast<size_t>(offset));
    std::memcpy(dst, d_.data() + offset, n);
    return n;
  }

 private:
  std::vector<uint8_t> d_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  std::vector<uint8_t> file(data + 1, data + size);
  engine::EnginePlatform p;
  p.open_decoder = &decode::OpenDecoder;
  p.open_file = [&file](const std::string&) -> std::unique_ptr<decode::ByteSource> { return std::make_unique<Bytes>(file); };
  engine::Engine e(std::move(p));
  int type = (mode & 7) == 0 ? -1 : (mode & 7) > 5 ? 0 : (mode & 7);
  e.variables().quality.store((mode >> 3) & 1);
  e.variables().channel.store((mode >> 4) & 1);
  e.Set(psFileType, &type);
  std::string region = std::to_string(file.size() / ((mode >> 5) + 1));
  e.Set(psMusicDataSize, region.c_str());
  float speed = (mode & 0x80) ? 250.0f : 100.0f;
  e.Set(psSpeed, &speed);
  e.Action(paOpen, const_cast<char*>("fuzz.mp3"));
  e.Action(paPlay, nullptr);
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (e.variables().state.load() != 0 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  e.Action(paStop, nullptr);
  return 0;
}
