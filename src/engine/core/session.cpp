/*
 * Plays one song: decoded samples go through chain_ into pending_, are cut into 16-bit blocks and
 * queued at the output. Run calls Start once and then Loop, which on each turn takes up requests,
 * retires heard blocks, refills the queue and publishes the position. Pauses and seeks arrive as
 * flags, and the loop's thread makes the resulting calls on decoder and output. Each entry in
 * blocks_ ties a stretch of output frames to a stretch of song time, which is how the position
 * stays right at any playing speed.
 */
#include "engine/core/session.h"

#include <algorithm>
#include <cmath>

#include "contract/player_contract.h"

namespace melodeck::engine {
namespace {

constexpr size_t kDecodeFrames = 2048;
// Each finished block wakes the engine and is drawn once by the spectrum plug-ins:
// about 40 ms gives 25 pictures a second without waking the machine more than that.
constexpr int64_t kBlockMs = 40;
// At least three blocks, so one is refilled while two still play.
constexpr int64_t kFewestBlocks = 3;
// A device output wakes the loop when a block has been heard, and every request (seek,
// pause, stop, new settings) wakes it at once; the timeout only bounds how late a
// change of priority is taken up. Waking more often costs the player's CPU for nothing.
constexpr int kBlockWaitMs = 100;
// A paused file output has no device to wake it.
constexpr int kPausedPollMs = 10;
// During disk output blocks are written far faster than real time; the player gets at
// most one every 20 ms so its message queue never floods.
constexpr auto kDiskNotifyInterval = std::chrono::milliseconds(20);

// Converts between one and two channels when a stream changes its layout mid-way.
void AdaptChannels(const float* in, size_t frames, int from, int to, std::vector<float>& out) {
  out.resize(frames * to);
  for (size_t f = 0; f < frames; ++f) {
    if (from == 2 && to == 1) {
      // The average rather than the sum, so two full-scale channels cannot exceed full scale.
      out[f] = 0.5f * (in[2 * f] + in[2 * f + 1]);
    } else if (from == 1 && to == 2) {
      out[2 * f] = out[2 * f + 1] = in[f];
    } else {
      for (int c = 0; c < to; ++c) out[f * to + c] = in[f * from + std::min(c, from - 1)];
    }
  }
}

}  // namespace

// At 44100 Hz a setting of 12 gives 200 ms, which is (200 + 20) / 40 = 5 blocks of 1764 frames. A
// setting of 10 gives 100 ms in 3 blocks of 1470 frames.
OutputFormat BufferLayout(int buffer_size, int rate, int channels) {
  OutputFormat f;
  f.rate = rate;
  f.channels = channels;
  int n = std::clamp(buffer_size, 10, 16);
  int64_t total_ms = (n - 8) * 50;
  f.blocks = static_cast<int>(std::max<int64_t>(kFewestBlocks, (total_ms + kBlockMs / 2) / kBlockMs));
  f.block_frames = static_cast<size_t>(std::max<int64_t>(64, rate * total_ms / 1000 / f.blocks));
  return f;
}

// The check and the store share state_mutex_ with Finish, so a pause that comes as the song ends
// cannot overwrite the stopped state.
void Session::SetPaused(bool p) {
  {
    std::lock_guard<std::mutex> lock(state_mutex_);
    if (finished_) return;
    paused_ = p;
    s_.vars->state.store(p ? kStatePaused : kStatePlaying);
  }
  s_.output->Wake();
}

void Session::Run() {
  try {
    if (Start()) Loop();
  } catch (...) {
    // A failing decoder or output ends the song; the player moves on.
  }
  // Reached after a failed Start too, so an output has to accept Reset and Close even when its
  // Open failed or was never called.
  s_.output->Reset();
  s_.output->Close();
  Finish();
}

void Session::Finish() {
  std::lock_guard<std::mutex> lock(state_mutex_);
  finished_ = true;
  // When the session was told to stop, the engine writes the state itself after the join.
  if (!stop_) s_.vars->state.store(kStateStopped);
}

bool Session::Start() {
  ApplySettings(true);
  const decode::StreamInfo& info = s_.decoder->Info();
  rate_ = info.sample_rate;
  channels_ = info.channels;
  if (rate_ <= 0 || channels_ < 1 || channels_ > 2) return false;
  format_ = BufferLayout(s_.buffer_size, rate_, channels_);
  if (!s_.output->Open(format_)) return false;
  chain_.Configure(rate_, channels_);
  // Forced, because the first call already recorded the current version and an ordinary call would
  // find nothing new.
  ApplySettings(true);
  chain_.Reset();
  // Blocks are numbered on the output's own frame count, so they can be compared with PlayedFrames
  // directly.
  out_written_ = s_.output->PlayedFrames();
  if (s_.start_frame > 0 || s_.rewind) {
    // If the start frame cannot be reached the song plays from the beginning; if even that fails
    // it does not play at all.
    if (!s_.decoder->Seek(s_.start_frame)) {
      if (!s_.decoder->Seek(0)) return false;
      s_.start_frame = 0;
    }
  }
  base_frame_ = s_.start_frame;
  pending_start_ = last_heard_ = static_cast<double>(base_frame_) / Rate();
  float limit = s_.vars->limit.load();
  // A limit of 30 seconds at 44100 Hz is frame 1323000; -1 stands for no limit.
  limit_frame_ = limit > 0 && std::isfinite(limit) ? static_cast<int64_t>(static_cast<double>(limit) * Rate()) : -1;
  // A pause may have been requested already, so the device is paused before the first block is
  // queued.
  if (paused_) {
    s_.output->Pause();
    output_paused_ = true;
  }
  return true;
}

// Copies under the lock and applies after releasing it, so a caller in Engine::Set does not wait
// for the chain or the priority call. A priority of -1 means nothing new.
void Session::ApplySettings(bool force) {
  SoundSettings sound;
  int priority = -1;
  {
    std::lock_guard<std::mutex> lock(*s_.mutex);
    if (force || s_.controls->sound_version != sound_version_) {
      sound_version_ = s_.controls->sound_version;
      sound = s_.controls->sound;
      // The song's own values are percentages of the global ones: volume 80 with song volume 50
      // plays at 40.
      sound.volume = sound.volume * s_.song_volume / 100.0f;
      sound.speed = sound.speed * s_.song_speed / 100.0f;
      force = true;
    }
    if (s_.controls->priority_version != priority_version_) {
      priority_version_ = s_.controls->priority_version;
      priority = s_.controls->priority;
    }
  }
  if (force) chain_.SetSettings(sound);
  if (priority >= 0 && s_.platform->set_thread_priority) s_.platform->set_thread_priority(priority);
}

// If the decoder refuses the target, nothing has been touched yet and the song plays on. Otherwise
// all queued and half-processed audio is dropped, and the counters start again from the new frame.
void Session::DoSeek(double seconds) {
  int64_t frame = static_cast<int64_t>(std::max(0.0, seconds) * Rate());
  if (!s_.decoder->Seek(frame)) return;
  chain_.Reset();
  s_.output->Reset();
  // Pauses again after the reset, so a seek in a paused song does not start the sound.
  if (output_paused_) s_.output->Pause();
  blocks_.clear();
  pending_.clear();
  // Has to be read after the output's reset, which may set its frame count back.
  out_written_ = s_.output->PlayedFrames();
  base_frame_ = frame;
  decoded_ = 0;
  // Lets a seek leave the end of the song, or the gap after it, and play normally again.
  input_ended_ = flushed_ = gap_done_ = false;
  pending_start_ = last_heard_ = static_cast<double>(frame) / Rate();
  PublishPosition();
}

// Decodes and processes until one block is written; false when nothing more can come.
bool Session::FillOne() {
  while (pending_.size() < format_.block_frames * channels_ && !flushed_) {
    if (!input_ended_) {
      decoded_buf_.resize(kDecodeFrames * 2);
      size_t n = s_.decoder->Decode(decoded_buf_.data(), kDecodeFrames);
      // Read after decoding, as the stream may change its rate or channel count midway. The output
      // keeps the format it was opened with, and the chain and AdaptChannels make up the
      // difference.
      const decode::StreamInfo& info = s_.decoder->Info();
      int in_channels = std::clamp(info.channels, 1, 2);
      if (info.sample_rate > 0) chain_.SetInputRate(info.sample_rate);
      int64_t song_frame = base_frame_ + decoded_;
      if (n == 0) {
        input_ended_ = true;
      } else if (limit_frame_ >= 0 && song_frame + static_cast<int64_t>(n) >= limit_frame_) {
        // With the limit at frame 1323000 and this chunk starting at 1322000, 1000 of its 2048
        // frames are kept.
        n = static_cast<size_t>(std::max<int64_t>(0, limit_frame_ - song_frame));
        input_ended_ = true;
        // Fade the last 10 ms instead of cutting.
        size_t fade = std::min(n, static_cast<size_t>(rate_ / 100));
        for (size_t i = 0; i < fade; ++i) {
          // At 44100 Hz the gain falls over 441 frames from 441/442 to 1/442.
          float g = static_cast<float>(fade - i) / static_cast<float>(fade + 1);
          for (int c = 0; c < in_channels; ++c) decoded_buf_[(n - fade + i) * in_channels + c] *= g;
        }
      }
      if (n > 0) {
        decoded_ += static_cast<int64_t>(n);
        const float* in = decoded_buf_.data();
        if (in_channels != channels_) {
          AdaptChannels(in, n, in_channels, channels_, adapted_);
          in = adapted_.data();
        }
        chain_.Process(in, n, pending_);
      }
    } else {
      // Fetches what the chain still holds, once, after the last input.
      chain_.Flush(pending_);
      flushed_ = true;
    }
  }
  // The last block may be shorter than the others.
  size_t frames = std::min(format_.block_frames, pending_.size() / channels_);
  if (frames == 0) return false;
  return WriteBlock(frames);
}

// Needs at least that many frames in pending_, and more than none. The song time covered by
// pending_ is shared out evenly: if 4410 frames span 2.00 to 2.10 seconds, a block of 1764 ends at
// 2.04, and the next one starts there.
bool Session::WriteBlock(size_t frames) {
  size_t pending_frames = pending_.size() / channels_;
  double pending_end = (static_cast<double>(base_frame_) + chain_.InputPosition()) / Rate();
  // After the flush nothing is left inside the chain, so the end is exactly the frame count
  // decoded.
  if (flushed_) pending_end = static_cast<double>(base_frame_ + decoded_) / Rate();
  Block b;
  b.out_start = out_written_;
  b.frames = frames;
  b.song_start = pending_start_;
  b.song_end = pending_start_ + (pending_end - pending_start_) * static_cast<double>(frames) / pending_frames;
  b.pcm.resize(frames * channels_);
  // Deeper sources keep their low bits as dither noise rather than distortion.
  if (s_.decoder && s_.decoder->Info().bits_per_sample > 16) dither_.ToPcm16(pending_.data(), b.pcm.data(), b.pcm.size());
  else FloatToPcm16(pending_.data(), b.pcm.data(), b.pcm.size());
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<ptrdiff_t>(frames * channels_));
  pending_start_ = b.song_end;
  if (!s_.output->Write(b.pcm.data(), frames)) {
    // The flag lets Loop tell a failed output from a song that has run out, since FillOne returns
    // false for both.
    output_failed_ = true;
    return false;
  }
  out_written_ += static_cast<int64_t>(frames);
  blocks_.push_back(std::move(b));
  return true;
}

// Blocks finish in the order they were queued, so each one reported is the front of blocks_. The
// listener gets a pointer into that block, which is why it is removed only after the call.
void Session::CollectFinished() {
  int n = s_.output->TakeFinished();
  for (; n > 0 && !blocks_.empty(); --n) {
    Block& b = blocks_.front();
    last_heard_ = b.song_end;
    BlockListener* listener = s_.platform->listener;
    if (listener) {
      auto now = std::chrono::steady_clock::now();
      if (s_.output->Realtime() || now - last_notify_ >= kDiskNotifyInterval) {
        last_notify_ = now;
        int32_t user = channels_ == 1 ? -rate_ : rate_;
        listener->BlockPlayed(b.pcm.data(), b.pcm.size() * sizeof(int16_t), user);
      }
    }
    blocks_.pop_front();
  }
}

// Finds the queued block being heard and interpolates within it: 882 frames into a block of 1764
// that covers 2.00 to 2.04 seconds gives 2.02. Blocks already heard but not yet collected count to
// their end. Progress runs from 0 to 1 and is 0 while the length is unknown.
void Session::PublishPosition() {
  int64_t played = s_.output->PlayedFrames();
  double pos = last_heard_;
  for (const Block& b : blocks_) {
    if (played < b.out_start) break;
    if (played < b.out_start + static_cast<int64_t>(b.frames)) {
      pos = b.song_start + (b.song_end - b.song_start) * static_cast<double>(played - b.out_start) / b.frames;
      break;
    }
    pos = b.song_end;
  }
  float length = s_.vars->length.load();
  s_.vars->position.store(static_cast<float>(pos));
  s_.vars->progress.store(length > 0 ? static_cast<float>(std::clamp(pos / length, 0.0, 1.0)) : 0.0f);
}

void Session::Loop() {
  const bool realtime = s_.output->Realtime();
  while (!stop_) {
    // The flag is cleared before the target is read, so a request landing in between raises it
    // again and gets a turn of its own.
    if (seek_requested_.exchange(false)) DoSeek(seek_seconds_.load());
    bool want_pause = paused_;
    if (want_pause != output_paused_) {
      if (want_pause) s_.output->Pause(); else s_.output->Resume();
      output_paused_ = want_pause;
    }
    ApplySettings(false);
    CollectFinished();

    bool source_done = input_ended_ && flushed_ && pending_.empty();
    // A paused device is still kept filled, but a paused file gets no more blocks, since writing
    // is all the progress it makes.
    if (!source_done && !(output_paused_ && !realtime)) {
      if (realtime) {
        while (static_cast<int>(blocks_.size()) < format_.blocks && !stop_) {
          if (!FillOne()) break;
        }
      } else if (!FillOne() && !(input_ended_ && flushed_)) {
        return;  // the file could not be written
      }
      CollectFinished();
    }
    // Also catches a device, where a failed write merely ends the fill loop, and a file that fails
    // on its last blocks.
    if (output_failed_) return;
    source_done = input_ended_ && flushed_ && pending_.empty();
    // The song is over only when every queued block has been reported as finished.
    if (source_done && blocks_.empty()) {
      float gap = s_.vars->gap.load();
      if (!gap_done_ && realtime && gap > 0 && std::isfinite(gap)) {
        gap_done_ = true;
        // The gap is capped at an hour. Two seconds at 44100 Hz are 88200 frames, or 50 blocks of
        // 1764.
        int64_t left = static_cast<int64_t>(std::min(gap, 3600.0f) * static_cast<float>(rate_));
        std::vector<float> silence(format_.block_frames * channels_, 0.0f);
        while (left > 0 && !stop_) {
          size_t n = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(format_.block_frames)));
          pending_.assign(silence.begin(), silence.begin() + static_cast<ptrdiff_t>(n * channels_));
          pending_start_ = last_heard_;
          if (!WriteBlock(n)) return;
          // Silence covers no song time, so the position stands still during the gap.
          blocks_.back().song_end = blocks_.back().song_start = last_heard_;
          left -= static_cast<int64_t>(n);
          // Keep the queue short; the rest follows as blocks finish.
          if (static_cast<int>(blocks_.size()) >= format_.blocks) {
            s_.output->Wait(kBlockWaitMs);
            CollectFinished();
            PublishPosition();
            while (static_cast<int>(blocks_.size()) >= format_.blocks && !stop_) {
              // Leaves the gap early; the seek itself is carried out at the top of the loop.
              if (seek_requested_) break;
              s_.output->Wait(kBlockWaitMs);
              CollectFinished();
            }
            if (seek_requested_) break;
          }
        }
        // The last silent blocks are still queued, so the loop goes on until they are heard;
        // gap_done_ keeps the gap from being played twice.
        continue;
      }
      PublishPosition();
      return;
    }
    PublishPosition();
    // A file that is not paused skips both waits and is written as fast as decoding allows.
    if (realtime) {
      s_.output->Wait(kBlockWaitMs);
    } else if (output_paused_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(kPausedPollMs));
    }
  }
}

}  // namespace melodeck::engine
