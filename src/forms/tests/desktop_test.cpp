/*
 * Checks WindowText and CursorPosition against a real window and the real cursor, so the tests
 * need an interactive desktop and move the user's pointer.
 */
#include "forms/desktop.h"

#include <gtest/gtest.h>

#include <string>

#include "forms/handles.h"

namespace melodeck::forms {
namespace {

TEST(Desktop, WindowTextReadsCaptionsOfAnyLength) {
  UniqueWindow window(CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr));
  ASSERT_TRUE(window);
  EXPECT_EQ(WindowText(window.Get()), "");
  // Long enough to show up a small fixed buffer; the shorter caption afterwards shows that no old
  // text remains.
  const std::string long_caption(3000, 'x');
  SetWindowTextA(window.Get(), long_caption.c_str());
  EXPECT_EQ(WindowText(window.Get()), long_caption);
  SetWindowTextA(window.Get(), "Song - Artist");
  EXPECT_EQ(WindowText(window.Get()), "Song - Artist");
}

TEST(Desktop, CursorPositionFollowsTheCursor) {
  ASSERT_TRUE(SetCursorPos(123, 45));
  const POINT p = CursorPosition();
  EXPECT_EQ(p.x, 123);
  EXPECT_EQ(p.y, 45);
}

}  // namespace
}  // namespace melodeck::forms
