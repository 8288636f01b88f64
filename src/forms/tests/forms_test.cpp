/*
 * Exercises windows, timers and popup menus against live Win32 objects. ProbeWindow records the
 * messages that reach its handler, and the window and timer tests read those records. Timer ticks
 * arrive only while messages are pumped, so that test waits through the wintest helpers. The menu
 * test never opens its menu and just reads back item state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/popup_menu.h"
#include "forms/timer.h"
#include "forms/window.h"
#include "testing/wintest.h"

namespace melodeck::forms {
namespace {

class ProbeWindow final : public Window {
 public:
  ProbeWindow() {
    // Runs for each probe, so the tests rely on registering the same class name repeatedly.
    RegisterWindowClass("MelodeckFormsProbe");
    Create("MelodeckFormsProbe", "probe", WS_POPUP, 0, 0, 0, 50, 50);
  }
  // Destroyed here, while HandleMessage still resolves to this class; in the base destructor the
  // override would be gone.
  ~ProbeWindow() override { Destroy(); }
  void DestroyNow() { Destroy(); }

  std::vector<UINT> seen;
  int timer_ticks = 0;

 private:
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override {
    if (message == WM_CREATE || message == WM_DESTROY || message == WM_NCDESTROY) seen.push_back(message);
    if (message == WM_TIMER && wparam == 7) ++timer_ticks;
    // An arbitrary reply, which proves that a sent message reaches this object and its result gets
    // back to the sender.
    if (message == WM_USER + 5) return 42;
    return DefaultHandler(message, wparam, lparam);
  }
};

TEST(FormsWindow, ObjectSeesItsOwnMessagesFromCreationToTheEnd) {
  ProbeWindow window;
  HWND handle = window.Handle();
  ASSERT_NE(nullptr, handle);
  EXPECT_EQ(42, SendMessageA(handle, WM_USER + 5, 0, 0));
  window.DestroyNow();
  EXPECT_EQ(nullptr, window.Handle());
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_EQ((std::vector<UINT>{WM_CREATE, WM_DESTROY, WM_NCDESTROY}), window.seen);
}

TEST(FormsWindow, TwoObjectsOfOneClassKeepTheirOwnState) {
  ProbeWindow first, second;
  // Sent by hand with the id the probe counts, so no timer has to run.
  SendMessageA(first.Handle(), WM_TIMER, 7, 0);
  EXPECT_EQ(1, first.timer_ticks);
  EXPECT_EQ(0, second.timer_ticks);
}

TEST(FormsTimer, TicksWhileEnabledAndStopsWhenDisabled) {
  ProbeWindow window;
  Timer timer(window.Handle(), 7, 20);
  timer.Enable();
  EXPECT_TRUE(wintest::WaitUntil([&] { return window.timer_ticks >= 3; }, std::chrono::seconds(5)));
  timer.Disable();
  // Lets a tick that was already queued arrive before the count is taken; after that it must stand
  // still.
  wintest::PumpMessages(std::chrono::milliseconds(100));
  int ticks = window.timer_ticks;
  wintest::PumpMessages(std::chrono::milliseconds(200));
  EXPECT_EQ(ticks, window.timer_ticks);
}

TEST(FormsPopupMenu, ItemsInSubmenusAreReachedByIdAndRadioGroupsCheckOne) {
  PopupMenu menu;
  HMENU gap = menu.AddSubmenu("Gap");
  // The items go into the submenu, while the checks below address them through the root menu.
  for (UINT id = 10; id <= 13; ++id) menu.AddRadioItem(id, "Gap " + std::to_string(id), gap);
  menu.AddSeparator();
  menu.AddItem(20, "Shuffle");

  menu.CheckRadio(10, 13, 12);
  EXPECT_FALSE(menu.IsChecked(10));
  EXPECT_TRUE(menu.IsChecked(12));
  // Moving the choice from 12 to 11 must also clear 12.
  menu.CheckRadio(10, 13, 11);
  EXPECT_TRUE(menu.IsChecked(11));
  EXPECT_FALSE(menu.IsChecked(12));

  menu.SetChecked(20, true);
  EXPECT_TRUE(menu.IsChecked(20));
  menu.SetEnabled(20, false);
  EXPECT_NE(0u, GetMenuState(menu.Handle(), 20, MF_BYCOMMAND) & MF_GRAYED);

  menu.SetCaption(11, "Gap - 1 Sec.");
  char caption[64] = {};
  GetMenuStringA(menu.Handle(), 11, caption, sizeof(caption), MF_BYCOMMAND);
  EXPECT_STREQ("Gap - 1 Sec.", caption);
}

}  // namespace
}  // namespace melodeck::forms
