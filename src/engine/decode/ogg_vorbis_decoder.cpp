#include "engine/decode/ogg_vorbis_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "engine/decode/downmix_seam.h"

#include "engine/decode/vorbis_heap.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace melodeck::decode {
namespace {

constexpr size_t kPageHeaderBytes = 27;
constexpr uint8_t kContinuedPacket = 1, kFirstPage = 2;
constexpr size_t kChunkFrames = 2048;
// A stream's setup (codebooks, floors, residues, its comments) takes a few
// hundred kilobytes; a header that asks for more than this is damaged.
constexpr size_t kMaxVorbisHeapBytes = 32 * 1024 * 1024;

// The decoder's heap takes what the Vorbis library allocates while in scope.
class HeapScope {
 public:
  explicit HeapScope(MelodeckVorbisHeap* heap) : previous_(MelodeckVorbisHeapEnter(heap)) {}
  ~HeapScope() { MelodeckVorbisHeapLeave(previous_); }
  HeapScope(const HeapScope&) = delete;
  HeapScope& operator=(const HeapScope&) = delete;

 private:
  MelodeckVorbisHeap* previous_;
};
// stb_vorbis counts samples in 32 bits.
constexpr int64_t kMaxLinkFrames = 0x7FFFFFFF;

uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

const std::array<uint32_t, 256>& CrcTable() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i << 24;
      for (int b = 0; b < 8; ++b) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
      t[i] = r;
    }
    return t;
  }();
  return table;
}

// The page's checksum, with its own checksum field counted as zeros.
uint32_t PageCrc(const uint8_t* page, size_t size) {
  const auto& table = CrcTable();
  uint32_t crc = 0;
  for (size_t i = 0; i < size; ++i) {
    const uint8_t byte = (i >= 22 && i < 26) ? 0 : page[i];
    crc = (crc << 8) ^ table[((crc >> 24) ^ byte) & 0xFF];
  }
  return crc;
}

struct Page {
  size_t offset = 0;
  size_t size = 0;
  size_t body = 0;  // offset of the first packet byte
  uint8_t flags = 0;
  int64_t granule = -1;
  uint32_t serial = 0;
};

// The page at offset when one is there whole and its checksum holds.
bool PageAt(const std::vector<uint8_t>& bytes, size_t offset, Page* page) {
  if (bytes.size() - offset < kPageHeaderBytes) return false;
  const uint8_t* p = bytes.data() + offset;
  if (std::memcmp(p, "OggS", 4) != 0 || p[4] != 0) return false;
  const size_t segments = p[26];
  if (bytes.size() - offset < kPageHeaderBytes + segments) return false;
  size_t body = 0;
  for (size_t i = 0; i < segments; ++i) body += p[kPageHeaderBytes + i];
  const size_t size = kPageHeaderBytes + segments + body;
  if (bytes.size() - offset < size) return false;
  // A fuzzer cannot forge checksums: in its build mutated pages reach the
  // decoder whatever their checksum says.
#ifdef MELODECK_FUZZING
  constexpr bool kPagesMustMatchChecksum = false;
#else
  constexpr bool kPagesMustMatchChecksum = true;
#endif
  if (kPagesMustMatchChecksum && PageCrc(p, size) != Le32(p + 22)) return false;
  page->offset = offset;
  page->size = size;
  page->body = offset + kPageHeaderBytes + segments;
  page->flags = p[5];
  page->granule = int64_t(uint64_t(Le32(p + 6)) | uint64_t(Le32(p + 10)) << 32);
  page->serial = Le32(p + 14);
  return true;
}

bool IsVorbisIdentification(const uint8_t* packet, size_t size) {
  return size >= 30 && packet[0] == 1 && std::memcmp(packet + 1, "vorbis", 6) == 0;
}

// One logical Vorbis stream of a (possibly chained) file: its pages alone.
struct Link {
  std::vector<uint8_t> pages;
  uint32_t serial = 0;
  int channels = 0;
  int rate = 0;
  int64_t frames = 0;
  int64_t start = 0;  // first frame in the whole file's count
};

// Splits the file into its links. A link begins at a run of first pages; of
// the streams it starts, the first Vorbis one is kept, the others (and pages
// that belong to no link) are left out. Damaged pages are passed over.
std::vector<Link> SplitLinks(const std::vector<uint8_t>& bytes) {
  std::vector<Link> links;
  bool have_vorbis = false, in_first_pages = false;
  size_t offset = 0;
  while (offset < bytes.size()) {
    Page page;
    if (!PageAt(bytes, offset, &page)) {
      const void* next = std::memchr(bytes.data() + offset + 1, 'O', bytes.size() - offset - 1);
      if (!next) break;
      offset = size_t(static_cast<const uint8_t*>(next) - bytes.data());
      continue;
    }
    offset += page.size;
    if (page.flags & kFirstPage) {
      if (!in_first_pages) {
        links.emplace_back();
        have_vorbis = false;
      }
      in_first_pages = true;
      const uint8_t* packet = bytes.data() + page.body;
      const size_t packet_size = page.offset + page.size - page.body;
      if (!have_vorbis && !(page.flags & kContinuedPacket) && IsVorbisIdentification(packet, packet_size)) {
        have_vorbis = true;
        Link& link = links.back();
        link.serial = page.serial;
        link.channels = packet[11];
        link.rate = int(std::min<uint32_t>(Le32(packet + 12), 0x7FFFFFFF));
      }
    } else {
      in_first_pages = false;
    }
    if (links.empty() || !have_vorbis || page.serial != links.back().serial) continue;
    Link& link = links.back();
    link.pages.insert(link.pages.end(), bytes.begin() + std::ptrdiff_t(page.offset),
                      bytes.begin() + std::ptrdiff_t(page.offset + page.size));
    if (page.granule >= 0) link.frames = std::min(page.granule, kMaxLinkFrames);
  }
  std::erase_if(links, [](const Link& l) {
    return l.pages.empty() || l.channels < 1 || l.rate < kMinSampleRate || l.rate > kMaxSampleRate || l.frames <= 0;
  });
  int64_t start = 0;
  for (Link& link : links) {
    link.start = start;
    start += link.frames;
  }
  return links;
}

// The second packet of a link's pages (the comment header), as far as it goes.
std::vector<uint8_t> CommentPacket(const std::vector<uint8_t>& pages) {
  std::vector<uint8_t> packet;
  int packet_index = 0;
  size_t offset = 0;
  Page page;
  while (packet_index < 2 && offset < pages.size() && PageAt(pages, offset, &page)) {
    const uint8_t* lacing = pages.data() + page.offset + kPageHeaderBytes;
    const size_t segments = page.body - page.offset - kPageHeaderBytes;
    size_t at = page.body;
    for (size_t i = 0; i < segments && packet_index < 2; ++i) {
      if (packet_index == 1) packet.insert(packet.end(), pages.begin() + std::ptrdiff_t(at),
                                           pages.begin() + std::ptrdiff_t(at + lacing[i]));
      at += lacing[i];
      if (lacing[i] < 255) ++packet_index;
    }
    offset += page.size;
  }
  return packet;
}

// Whether every length in the comment header stays inside the packet. The
// library allocates what those lengths say before it reads, and a count it
// cannot allocate leaves it stepping through a list it does not have.
bool CommentHeaderFits(const std::vector<uint8_t>& packet) {
  if (packet.size() < 7 + 8 || packet[0] != 3 || std::memcmp(packet.data() + 1, "vorbis", 6) != 0) return false;
  size_t at = 7;
  const auto take_length = [&](uint32_t* length) {
    if (packet.size() - at < 4) return false;
    *length = Le32(packet.data() + at);
    at += 4;
    return *length <= packet.size() - at;
  };
  uint32_t vendor = 0, count = 0;
  if (!take_length(&vendor)) return false;
  at += vendor;
  if (!take_length(&count) || count > (packet.size() - at) / 4) return false;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t length = 0;
    if (!take_length(&length)) return false;
    at += length;
  }
  return true;
}

// Vorbis orders its channels otherwise than WAV and FLAC do; for 3...8
// channels, the Vorbis channel that takes each WAV place.
const int* WavOrderFromVorbis(int channels) {
  static const int k3[] = {0, 2, 1};
  static const int k4[] = {0, 1, 2, 3};
  static const int k5[] = {0, 2, 1, 3, 4};
  static const int k6[] = {0, 2, 1, 5, 3, 4};
  static const int k7[] = {0, 2, 1, 6, 5, 3, 4};
  static const int k8[] = {0, 2, 1, 7, 5, 6, 3, 4};
  static const int* const orders[] = {k3, k4, k5, k6, k7, k8};
  return channels >= 3 && channels <= 8 ? orders[channels - 3] : nullptr;
}

class OggVorbisDecoder final : public AudioDecoder {
 public:
  OggVorbisDecoder(std::vector<Link> links, const DecodeOptions& options) : links_(std::move(links)), options_(options) {
    info_.container = Container::kOggVorbis;
    info_.length_frames = links_.back().start + links_.back().frames;
    info_.length_exact = true;
  }
  ~OggVorbisDecoder() override { CloseLink(); }
  OggVorbisDecoder(const OggVorbisDecoder&) = delete;
  OggVorbisDecoder& operator=(const OggVorbisDecoder&) = delete;

  bool Start(std::string* error) {
    for (size_t i = 0; i < links_.size(); ++i) {
      if (OpenLink(i)) return true;
    }
    if (error)
      *error = refused_layout_ ? "this Ogg Vorbis channel layout (5.1) cannot be played yet"
                               : "the Vorbis headers cannot be read";
    return false;
  }

  const StreamInfo& Info() const override { return info_; }

  size_t Decode(float* out, size_t max_frames) override {
    size_t written = 0;
    while (written < max_frames && !ended_) {
      if (pos_ >= len_) {
        const int old_channels = info_.channels, old_rate = info_.sample_rate;
        if (!Refill()) break;
        if (written > 0 && (info_.channels != old_channels || info_.sample_rate != old_rate)) break;
        continue;
      }
      const size_t take = std::min(max_frames - written, len_ - pos_);
      Emit(out + written * size_t(info_.channels), take);
      written += take;
      pos_ += take;
    }
    // The next samples are fetched now, so that a new link's format shows in
    // Info() before the call that returns them.
    if (!ended_ && pos_ >= len_) Refill();
    return written;
  }

  bool Seek(int64_t frame) override {
    if (frame < 0) return false;
    HeapScope scope(&heap_);
    size_t index = 0;
    while (index + 1 < links_.size() && frame >= links_[index].start + links_[index].frames) ++index;
    const Link& link = links_[index];
    if ((index != link_ || !vorbis_) && !OpenLink(index)) return false;
    ended_ = false;
    pos_ = len_ = 0;
    if (frame >= link.start + link.frames) {
      ended_ = true;
      return true;
    }
    const int64_t within = frame - link.start;
    if (within > 0 && !stb_vorbis_seek(vorbis_, unsigned(within))) {
      // Decode from the start and drop what comes before the frame.
      if (!OpenLink(index) || !Skip(within)) return false;
    }
    return true;
  }

 private:
  bool OpenLink(size_t index) {
    CloseLink();
    HeapScope scope(&heap_);
    Link& link = links_[index];
    if (!CommentHeaderFits(CommentPacket(link.pages))) return false;
    int error = 0;
    vorbis_ = stb_vorbis_open_memory(link.pages.data(), int(link.pages.size()), &error, nullptr);
    if (!vorbis_) {
      MelodeckVorbisHeapRelease(&heap_);
      return false;
    }
    const stb_vorbis_info vi = stb_vorbis_get_info(vorbis_);
    const bool splits_channels = MelodeckVorbisSplitsChannels(vorbis_);
    refused_layout_ = refused_layout_ || splits_channels;
    if (vi.channels < 1 || int(vi.sample_rate) != link.rate || splits_channels) {
      CloseLink();
      return false;
    }
    link_ = index;
    source_channels_ = vi.channels;
    planar_.assign(size_t(source_channels_), std::vector<float>(kChunkFrames));
    pointers_.resize(size_t(source_channels_));
    for (int c = 0; c < source_channels_; ++c) pointers_[size_t(c)] = planar_[size_t(c)].data();
    info_.sample_rate = link.rate;
    info_.channels = source_channels_ == 1 || options_.mono ? 1 : 2;
    ended_ = false;
    pos_ = len_ = 0;
    return true;
  }

  // Closes the stream and gives back whatever the library still holds, the
  // blocks a failed open forgot included.
  void CloseLink() {
    HeapScope scope(&heap_);
    if (vorbis_) stb_vorbis_close(vorbis_);
    vorbis_ = nullptr;
    MelodeckVorbisHeapRelease(&heap_);
  }

  // Fetches the next samples, moving on to the next link at the end of one.
  bool Refill() {
    HeapScope scope(&heap_);
    pos_ = len_ = 0;
    while (vorbis_) {
      const int n = stb_vorbis_get_samples_float(vorbis_, source_channels_, pointers_.data(), int(kChunkFrames));
      if (n > 0) {
        len_ = size_t(n);
        return true;
      }
      size_t next = link_ + 1;
      CloseLink();
      while (next < links_.size() && !OpenLink(next)) ++next;
    }
    ended_ = true;
    return false;
  }

  bool Skip(int64_t frames) {
    HeapScope scope(&heap_);
    while (frames > 0) {
      const int n = stb_vorbis_get_samples_float(vorbis_, source_channels_, pointers_.data(),
                                                 int(std::min<int64_t>(frames, int64_t(kChunkFrames))));
      if (n <= 0) return false;
      frames -= n;
    }
    return true;
  }

  void Emit(float* out, size_t frames) {
    const float* const* in = pointers_.data();
    std::array<const float*, 8> ordered{};
    if (source_channels_ == 1) {
      std::memcpy(out, in[0] + pos_, frames * sizeof(float));
      return;
    }
    const float* left = in[0] + pos_;
    const float* right = in[1] + pos_;
    if (const int* order = WavOrderFromVorbis(source_channels_)) {
      for (int c = 0; c < source_channels_; ++c) ordered[size_t(c)] = in[order[c]] + pos_;
      stereo_.resize(2 * frames);
      DownmixToStereo(ordered.data(), source_channels_, frames, stereo_.data());
      if (!options_.mono) {
        std::memcpy(out, stereo_.data(), 2 * frames * sizeof(float));
        return;
      }
      for (size_t i = 0; i < frames; ++i) out[i] = 0.5f * (stereo_[2 * i] + stereo_[2 * i + 1]);
      return;
    }
    // Two channels, or more in no defined order: the first two.
    for (size_t i = 0; i < frames; ++i) {
      if (options_.mono) {
        out[i] = 0.5f * (left[i] + right[i]);
      } else {
        out[2 * i] = left[i];
        out[2 * i + 1] = right[i];
      }
    }
  }

  std::vector<Link> links_;
  DecodeOptions options_;
  StreamInfo info_;
  MelodeckVorbisHeap heap_{nullptr, 0, kMaxVorbisHeapBytes};
  stb_vorbis* vorbis_ = nullptr;  // its memory is in heap_
  size_t link_ = 0;
  int source_channels_ = 0;
  std::vector<std::vector<float>> planar_;
  std::vector<float*> pointers_;
  std::vector<float> stereo_;
  size_t pos_ = 0, len_ = 0;
  bool ended_ = false;
  bool refused_layout_ = false;
};

}  // namespace

std::unique_ptr<AudioDecoder> OpenOggVorbisDecoder(std::unique_ptr<ByteSource> source, const DecodeOptions& options,
                                                   std::string* error) {
  const int64_t size = source->Size();
  if (size <= 0 || size > kMaxOggVorbisFileBytes) {
    if (error) *error = size <= 0 ? "the file is empty" : "the file is too large";
    return nullptr;
  }
  std::vector<uint8_t> bytes(size_t(size), 0);
  size_t have = 0;
  while (have < bytes.size()) {
    const size_t n = source->ReadAt(int64_t(have), bytes.data() + have, bytes.size() - have);
    if (n == 0) break;
    have += n;
  }
  bytes.resize(have);
  std::vector<Link> links = SplitLinks(bytes);
  bytes = {};
  if (links.empty()) {
    if (error) *error = "no Ogg Vorbis stream";
    return nullptr;
  }
  auto decoder = std::make_unique<OggVorbisDecoder>(std::move(links), options);
  if (!decoder->Start(error)) return nullptr;
  return decoder;
}

}  // namespace melodeck::decode
