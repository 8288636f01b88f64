/*
 * Accumulates round counts, total and longest times in milliseconds, and formats the meters as
 * text, one snprintf line each into a fixed buffer that bounds the line's length.
 */
#include "skin/work_meter.h"

#include <algorithm>
#include <cstdio>

namespace melodeck::skin {
namespace {

void AppendMeter(std::string& out, const char* name, const WorkMeter& meter) {
  char line[160];
  std::snprintf(line, sizeof line, "%s rounds=%lld mean_ms=%.4f max_ms=%.3f total_ms=%.1f\n", name, meter.rounds(),
                meter.mean_ms(), meter.max_ms(), meter.total_ms());
  out += line;
}

}  // namespace

// Keeps running figures only, no samples, so the mean is derived from total and count when asked
// for.
void WorkMeter::Add(std::chrono::steady_clock::duration spent) {
  const double ms = std::chrono::duration<double, std::milli>(spent).count();
  ++rounds_;
  total_ms_ += ms;
  max_ms_ = std::max(max_ms_, ms);
}

std::string WorkReport(const PlayWorkMeters& meters) {
  std::string out;
  AppendMeter(out, "lyric_update", meters.lyric_update);
  AppendMeter(out, "position_update", meters.position_update);
  AppendMeter(out, "wave_round", meters.wave_round);
  // Rounds of wave_round serve as the count of fed blocks, so fed_block_ms must grow once per
  // round; with none fed the mean prints as 0.
  const long long fed = meters.wave_round.rounds();
  char line[200];
  std::snprintf(line, sizeof line, "wave_blocks seen=%lld fed=%lld skipped=%lld mean_block_ms=%.3f\n",
                meters.blocks_seen, fed, meters.blocks_skipped,
                fed > 0 ? meters.fed_block_ms / static_cast<double>(fed) : 0.0);
  out += line;
  return out;
}

}  // namespace melodeck::skin
