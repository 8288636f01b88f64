// How long the player's recurring drawing work takes, kept while it runs and
// written out at exit when the benchmarks ask for it. Nothing checks these
// figures against a clock; they are for reading.
#pragma once

#include <chrono>
#include <string>

namespace melodeck::skin {

// Rounds of one piece of work and the time they took.
class WorkMeter {
 public:
  void Add(std::chrono::steady_clock::duration spent);
  long long rounds() const { return rounds_; }
  double total_ms() const { return total_ms_; }
  double mean_ms() const { return rounds_ > 0 ? total_ms_ / static_cast<double>(rounds_) : 0.0; }
  double max_ms() const { return max_ms_; }

 private:
  long long rounds_ = 0;
  double total_ms_ = 0.0;
  double max_ms_ = 0.0;
};

// Times a scope into a meter.
class MeteredScope {
 public:
  explicit MeteredScope(WorkMeter& meter) : meter_(meter), start_(std::chrono::steady_clock::now()) {}
  ~MeteredScope() { meter_.Add(std::chrono::steady_clock::now() - start_); }
  MeteredScope(const MeteredScope&) = delete;
  MeteredScope& operator=(const MeteredScope&) = delete;

 private:
  WorkMeter& meter_;
  std::chrono::steady_clock::time_point start_;
};

// What the views and the wave displays spend while a song plays.
struct PlayWorkMeters {
  WorkMeter lyric_update;     // the lyric views' update, every pump tick while playing
  WorkMeter position_update;  // time displays and position sliders, every 19th tick
  WorkMeter wave_round;       // one block's plug-in calls
  double fed_block_ms = 0.0;  // play time of the blocks that went to the plug-ins
  long long blocks_seen = 0;  // block messages taken while playing
  long long blocks_skipped = 0;
};

// The meters as "name value ..." lines, one piece of work a line.
std::string WorkReport(const PlayWorkMeters& meters);

}  // namespace melodeck::skin
