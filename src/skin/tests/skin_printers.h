// Readable failure messages for the skin's plain structs.
#pragma once

#include <ostream>

#include "skin/geometry.h"
#include "skin/skin_types.h"

namespace melodeck::skin {

// GoogleTest finds PrintTo through argument-dependent lookup, so each overload has to live in the
// namespace of the struct it prints. Being inline, they can be included by several test files of
// one program without clashing definitions.
inline void PrintTo(const Rect& r, std::ostream* os) {
  *os << "Rect{" << r.left << ", " << r.top << ", " << r.width << ", " << r.height << "}";
}
inline void PrintTo(const Point& p, std::ostream* os) { *os << "Point{" << p.x << ", " << p.y << "}"; }
inline void PrintTo(const Size& s, std::ostream* os) { *os << "Size{" << s.width << ", " << s.height << "}"; }
inline void PrintTo(const Blit& b, std::ostream* os) {
  *os << "Blit{src " << b.src_x << "," << b.src_y << " size " << b.width << "x" << b.height << " dst " << b.dst_x
      << "," << b.dst_y << "}";
}

}  // namespace melodeck::skin
