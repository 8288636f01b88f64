// Where an ordinary window (the Music Manager, the Configuration window) goes
// when it opens at a stored place: wholly inside one monitor's work area, so
// its borders and status bar can always be reached.
#pragma once

#include <algorithm>
#include <limits>
#include <vector>

namespace melodeck {

struct WindowBounds {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const WindowBounds&, const WindowBounds&) = default;
};

// A monitor's work area: the screen less the task bar and docked bars.
struct WorkArea {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

inline bool OverlapsAnyWorkArea(const WindowBounds& bounds, const std::vector<WorkArea>& areas) {
  const long long right = static_cast<long long>(bounds.left) + std::max(bounds.width, 1);
  const long long bottom = static_cast<long long>(bounds.top) + std::max(bounds.height, 1);
  for (const WorkArea& area : areas) {
    if (bounds.left < area.right && right > area.left && bounds.top < area.bottom && bottom > area.top) return true;
  }
  return false;
}

// The window goes to the work area it overlaps most (the nearest by centres
// when it overlaps none), shrinks to fit it, and moves in until it is whole.
// Without any work area it stays where it is.
inline WindowBounds ClampedIntoWorkArea(WindowBounds bounds, const std::vector<WorkArea>& areas) {
  if (areas.empty()) return bounds;
  const long long left = bounds.left;
  const long long top = bounds.top;
  const long long right = left + std::max(bounds.width, 0);
  const long long bottom = top + std::max(bounds.height, 0);
  const WorkArea* chosen = nullptr;
  long long most_overlap = 0;
  for (const WorkArea& area : areas) {
    const long long overlap_width = std::min<long long>(right, area.right) - std::max<long long>(left, area.left);
    const long long overlap_height = std::min<long long>(bottom, area.bottom) - std::max<long long>(top, area.top);
    if (overlap_width <= 0 || overlap_height <= 0) continue;
    if (overlap_width * overlap_height > most_overlap) {
      most_overlap = overlap_width * overlap_height;
      chosen = &area;
    }
  }
  if (chosen == nullptr) {
    const double cx = (static_cast<double>(left) + static_cast<double>(right)) / 2;
    const double cy = (static_cast<double>(top) + static_cast<double>(bottom)) / 2;
    double best = std::numeric_limits<double>::max();
    for (const WorkArea& area : areas) {
      const double dx = (area.left + area.right) / 2.0 - cx;
      const double dy = (area.top + area.bottom) / 2.0 - cy;
      if (dx * dx + dy * dy < best) {
        best = dx * dx + dy * dy;
        chosen = &area;
      }
    }
  }
  const WorkArea& a = *chosen;
  bounds.width = std::clamp(bounds.width, 0, std::max(a.right - a.left, 0));
  bounds.height = std::clamp(bounds.height, 0, std::max(a.bottom - a.top, 0));
  bounds.left = std::clamp(bounds.left, a.left, a.right - bounds.width);
  bounds.top = std::clamp(bounds.top, a.top, a.bottom - bounds.height);
  return bounds;
}

}  // namespace melodeck
