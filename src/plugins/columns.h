// Shared by both plug-ins: instance numbers and the rule that turns one audio
// block into one trace value per column (or per row).
#pragma once

#include <cstdint>

namespace melodeck::sa {

constexpr int kInstanceCount = 4;

// Instances are 0..3; anything else addresses instance 0.
inline int ClampIndex(int index) { return index < 0 || index >= kInstanceCount ? 0 : index; }

// Values per column when a block of `count` values is spread over `columns`
// columns: count / columns. 0 when the block is too short for every column to
// get a value (or there are no columns); callers skip the frame then.
inline int ValuesPerColumn(int count, int columns) {
  if (count <= 0 || columns <= 0) return 0;
  return count / columns;
}

// Average of column j's k values (positions j*k .. j*k+k-1, stereo pairs mixed
// as they come), truncated toward zero. k must be > 0.
inline int32_t ColumnAverage(const int16_t* samples, int k, int j) {
  const int16_t* p = samples + static_cast<int64_t>(j) * k;
  int64_t sum = 0;
  for (int i = 0; i < k; ++i) sum += p[i];
  return static_cast<int32_t>(sum / k);
}

}  // namespace melodeck::sa
