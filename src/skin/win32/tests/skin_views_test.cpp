// The equalizer, playlist and lyric views with real windows on a host that
// plays the program's part: rows, the current song, the engine's equalizer
// and seeks are recorded; presets go through the registry. Checked through
// their pixels, real mouse input and the registry.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "settings/settings_store.h"
#include "skin/win32/skin_equalizer.h"
#include "skin/win32/skin_lyric_view.h"
#include "skin/win32/skin_playlist_view.h"
#include "skin/win32/skin_slider.h"
#include "skin/win32/tests/skin_test_support.h"
#include "testing/wintest.h"

namespace melodeck::skin {
namespace {

using namespace std::chrono_literals;
using namespace melodeck::skin::skintest;

// One row of the fake playlist. The title, artist and file are turned into the caption by
// PlaylistEntryText; a length of 0 seconds plays a song whose length has not been read yet.
struct FakeRow {
  std::string title;
  std::string artist;
  std::string file;
  bool selected = false;
  float seconds = 0.0f;
};

// The owner is only compared by address, so the record neither owns the object nor keeps it alive.
struct OpenedPopup {
  std::string name;
  SkinObject* owner;
};

// Adds to TestHost a playlist, a song and a play position that tests set directly. Its song hides
// the optional of the same name in TestHost: CurrentSong returns this one, while the inherited
// CurrentSongText still looks at the other.
class ViewsHost : public TestHost {
 public:
  std::vector<FakeRow> rows;
  int current_row = -1;
  std::vector<int> played_rows;
  std::vector<std::array<float, kEqualizerValues>> equalizer_sent;
  tagMusicInformation song;
  bool playing = false;
  // The position as a share of the song, from 0 to 1; EngineFloat multiplies it by seconds, so
  // 0.55 of 100 seconds reads as position 55.
  double fraction = 0.0;
  double seconds = 100.0;
  std::vector<double> seeks;
  std::vector<OpenedPopup> popups;

  void ReadBlockSetting(const std::string& name, void* block, std::size_t size) override {
    melodeck::ReadBlockSetting(settings::kSectionPlayer, name.c_str(), block, size);
  }
  void WriteBlockSetting(const std::string& name, const void* data, std::size_t size) override {
    melodeck::WriteBlockSetting(settings::kSectionPlayer, name.c_str(), data, size);
  }
  void SendEqualizer(const float* values) override {
    // The values are copied, since the pointer is only known to be good during the call and tests
    // look at the record later.
    std::array<float, kEqualizerValues> sent{};
    std::copy(values, values + kEqualizerValues, sent.begin());
    equalizer_sent.push_back(sent);
  }
  int PlaylistRowCount() const override { return static_cast<int>(rows.size()); }
  std::string PlaylistEntryCaption(int row) const override {
    // at() throws for a row outside the list, so a view must ask only for rows that exist. The
    // selection methods below accept any number and ignore those outside.
    const FakeRow& r = rows.at(static_cast<std::size_t>(row));
    return PlaylistEntryText(r.title, r.artist, r.file);
  }
  float PlaylistEntrySeconds(int row) const override { return rows.at(static_cast<std::size_t>(row)).seconds; }
  bool PlaylistRowSelected(int row) const override {
    return row >= 0 && row < PlaylistRowCount() && rows[static_cast<std::size_t>(row)].selected;
  }
  void SelectPlaylistRow(int row, bool selected) override {
    if (row >= 0 && row < PlaylistRowCount()) rows[static_cast<std::size_t>(row)].selected = selected;
    // Followers are told even when the row is outside the list or already had that state.
    Changed();
  }
  void ClearPlaylistSelection() override {
    for (FakeRow& r : rows) r.selected = false;
    Changed();
  }
  // Followers are told as the real playlist tells them: once a held change is released.
  void FollowPlaylist(PlaylistFollower& follower) override { followers.push_back(&follower); }
  void StopFollowingPlaylist(PlaylistFollower& follower) override {
    // Removes every entry of the follower; one that isn't in the list changes nothing.
    followers.erase(std::remove(followers.begin(), followers.end(), &follower), followers.end());
  }
  void HoldPlaylistChanges(bool hold) override {
    // Holds are counted, so they can be nested. After two holds the first release leaves held at 1
    // and Changed returns early; the second brings it to 0 and followers are told once. Each hold
    // needs its own release, or followers hear nothing more.
    held += hold ? 1 : -1;
    if (!hold) Changed();
  }
  void Changed() {
    if (held > 0) return;
    // Followers must not join or leave from inside PlaylistChanged, as that would alter the vector
    // being walked.
    for (PlaylistFollower* follower : followers) follower->PlaylistChanged();
  }
  std::vector<PlaylistFollower*> followers;
  int held = 0;
  // One block of selected rows moves as far as the list allows.
  int MovePlaylistSelection(int step) override {
    const int count = PlaylistRowCount();
    int first = -1;
    int last = -1;
    // The block reaches from the first to the last selected row; unselected rows between them
    // travel with it.
    for (int i = 0; i < count; ++i) {
      if (!rows[static_cast<std::size_t>(i)].selected) continue;
      if (first < 0) first = i;
      last = i;
    }
    if (first < 0) return 0;
    // The step is cut to the room left at either end. With 30 rows and only row 10 selected, a
    // step of -15 becomes -10, and a step of 25 becomes 19.
    const int moved = std::clamp(step, -first, count - 1 - last);
    if (moved == 0) return 0;
    std::vector<FakeRow> block(rows.begin() + first, rows.begin() + last + 1);
    rows.erase(rows.begin() + first, rows.begin() + last + 1);
    // The index counts in the list without the block. Rows 3 and 4 moved by 2 are taken out and
    // put back at index 5, so they become rows 5 and 6 and the old rows 5 and 6 become 3 and 4.
    rows.insert(rows.begin() + first + moved, block.begin(), block.end());
    Changed();
    return moved;
  }
  int CurrentPlaylistRow() const override { return current_row; }
  void PlayPlaylistRow(int row) override { played_rows.push_back(row); }
  // Unlike CurrentSongText, this is never null: without a song set by the test, the views get the
  // member as it was constructed.
  const tagMusicInformation* CurrentSong() const override { return &song; }
  bool IsPlaying() const override { return playing; }
  float EngineFloat(PlayerVariable v) const override {
    // Length comes from seconds here, so the inherited length field has no effect on this host.
    if (v == pvLength) return static_cast<float>(seconds);
    if (v == pvPosition) return static_cast<float>(fraction * seconds);
    return TestHost::EngineFloat(v);
  }
  void SetEngineFloat(PlayerSetting s, float value) override {
    // Seeks are kept apart from the other settings for easy checking, and still reach the list of
    // TestHost, so LastSet finds them too.
    if (s == psSeek) seeks.push_back(value);
    TestHost::SetEngineFloat(s, value);
  }
  void OpenPopup(Point, const std::string& name, SkinObject* owner) override { popups.push_back({name, owner}); }

  std::vector<int> SelectedRows() const {
    std::vector<int> selected;
    // Rows come out in ascending order, whatever the order of selecting, so tests can compare with
    // a plain list.
    for (int i = 0; i < PlaylistRowCount(); ++i) {
      if (rows[static_cast<std::size_t>(i)].selected) selected.push_back(i);
    }
    return selected;
  }
};

// A scroll slider as the views see one: it records what they tell it.
class FakeScrollSlider : public SkinObject, public ScrollSlider {
 public:
  // Carries the Slider kind and the ScrollSlider interface, but has no geometry or drawing of its
  // own, so it can stand under the name a view gives as its TARGET.
  FakeScrollSlider(SkinSet& set, std::string name) : SkinObject(set, ObjectKind::Slider, std::move(name), nullptr) {}
  void LinkScrolledView(ScrolledView& view, SkinObject& view_object, Command value_name) override {
    linked = &view;
    linked_object = &view_object;
    linked_name = value_name;
    // Counted rather than flagged, so a view that links again at each update is noticed.
    ++links;
  }
  // Only recorded: nothing is sent back to the view, so a value shown here can't scroll it. Tests
  // call ScrollFromSlider on linked for the other direction.
  void ShowScrollValue(float percent) override { values.push_back(percent); }

  ScrolledView* linked = nullptr;
  SkinObject* linked_object = nullptr;
  Command linked_name = Command::None;
  int links = 0;
  std::vector<float> values;
};

// A click with a key held, sent as one batch of input.
void ClickWith(HWND window, POINT at, WORD key) {
  // The cursor is brought to the point first, as a separate step, before the batch with the key
  // goes out.
  wintest::MoveMouse(window, at);
  POINT screen = at;
  ClientToScreen(window, &screen);
  // Key down, button down, button up, key up. SendInput keeps one batch together, so no other
  // input can slip in between and the key is certain to be down during the click.
  INPUT inputs[4]{};
  inputs[0].type = INPUT_KEYBOARD;
  inputs[0].ki.wVk = key;
  for (int i = 1; i <= 2; ++i) {
    inputs[i].type = INPUT_MOUSE;
    // Absolute mouse input counts from 0 to 65535 across the primary screen. On a screen 1920
    // wide, x = 960 becomes 960 * 65535 / 1919 = 32784.
    inputs[i].mi.dx = screen.x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
    inputs[i].mi.dy = screen.y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
    inputs[i].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | (i == 1 ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP);
  }
  inputs[3].type = INPUT_KEYBOARD;
  inputs[3].ki.wVk = key;
  // The key must come up again, or Shift or Ctrl would stay down for the clicks that follow.
  inputs[3].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(4, inputs, sizeof(INPUT));
  // The input only queues up; the window acts on it while messages are pumped, so the caller can
  // check results right after the return.
  wintest::PumpMessages(50ms);
}

// A drag between two client points with either button.
void Drag(HWND window, POINT from, POINT to, int steps, bool right_button = false) {
  // The drag helper works in screen points, so both ends are converted from client points of the
  // same window first.
  wintest::Drag(wintest::ScreenPoint(window, from), wintest::ScreenPoint(window, to), steps,
                right_button ? wintest::MouseButton::kRight : wintest::MouseButton::kLeft);
}

// Whether any pixel of a rectangle has the colour.
bool AreaHas(const Rendered& picture, int left, int top, int right, int bottom, uint32_t colour) {
  // The right and bottom edges are not included, and an empty area gives false. The area must lie
  // inside the picture, since Rendered::At doesn't check.
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      if (picture.At(x, y) == colour) return true;
    }
  }
  return false;
}

// Each test builds its SkinSet as a local on host_, so the set is gone before the host it refers
// to. registry_ is declared first and is therefore destroyed last, after the host.
class SkinViewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The scratch directory takes the name of the running test, so tests don't read each other's
    // scripts.
    dir_ = wintest::ScratchDirectory(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }

  bool Load(SkinSet& set, const std::string& script) {
    // The result is not looked at because the directory may already be there: the rebuild test
    // loads its skin twice. WriteText doesn't create directories, so this has to come first.
    CreateDirectoryA((dir_ + "\\V").c_str(), nullptr);
    WriteText(dir_ + "\\V\\UI.TXT", script);
    return set.ReadSkin(dir_ + "\\", "V");
  }

  void AddRows(int count) {
    // Titles count from 1 and rows from 0, so row 9 is "Song 10". The length is left at 0 seconds.
    for (int i = 0; i < count; ++i) host_.rows.push_back({"Song " + std::to_string(i + 1), "", "s.mp3"});
  }

  wintest::ScopedRegistryCleanup registry_;
  std::string dir_;
  ViewsHost host_;
};

// ---------------------------------------------------------------- equalizer

constexpr const char* kEqualizerSkin = R"(
OBJECT MAIN = WINDOW { LEFT = 100 ; TOP = 100 ; WIDTH = 400 ; HEIGHT = 120 ; BRUSH_COLOR = 30 , 30 , 30 ;
  OBJECT EQ = EQUALIZER { LEFT = 10 ; TOP = 10 ; WIDTH = 170 ; HEIGHT = 40 ;
    BRUSH_COLOR = 0 , 0 , 0 ; PEN_COLOR = 255 , 255 , 255 ; }
  OBJECT EQ2 = EQUALIZER { LEFT = 200 ; TOP = 10 ; WIDTH = 160 ; HEIGHT = 40 ;
    BRUSH_COLOR = 0 , 0 , 0 ; PEN_COLOR = 255 , 255 , 255 ; COLOR_PREAMP = 255 , 0 , 0 ; }
  OBJECT SETA = BUTTON { FUNCTION = EQLOADSETA ; TYPE = GROUPBUTTON ; GROUP = SETB , SETC ;
    LEFT = 10 ; TOP = 80 ; WIDTH = 20 ; HEIGHT = 20 ; }
  OBJECT SETB = BUTTON { FUNCTION = EQLOADSETB ; TYPE = GROUPBUTTON ; GROUP = SETA , SETC ;
    LEFT = 40 ; TOP = 80 ; WIDTH = 20 ; HEIGHT = 20 ; }
  OBJECT SETC = BUTTON { FUNCTION = EQLOADSETC ; TYPE = GROUPBUTTON ; GROUP = SETA , SETB ;
    LEFT = 70 ; TOP = 80 ; WIDTH = 20 ; HEIGHT = 20 ; }
  OBJECT RESET = BUTTON { FUNCTION = EQRESET ; LEFT = 100 ; TOP = 80 ; WIDTH = 20 ; HEIGHT = 20 ; }
}
)";

TEST_F(SkinViewsTest, EqualizerPaintsBandsAndPreampFromItsColours) {
  SkinSet set(host_);
  ASSERT_TRUE(Load(set, kEqualizerSkin));
  auto* eq = static_cast<SkinEqualizer*>(set.Find("EQ"));
  ASSERT_NE(eq, nullptr);
  ASSERT_EQ(eq->kind(), ObjectKind::Equalizer);
  // 170 wide becomes 160: ten-pixel bands, band 3 from x = 30 to 38.
  EXPECT_EQ(eq->rect().width, 160);
  // Brush black, pen white, no COLOR_MAXIMUM: a full bar is (63, 63, 63).
  EXPECT_EQ(eq->colours().maximum, MakeColour(63, 63, 63));
  Rendered neutral(*eq);
  // A neutral band fills the lower half: (255 + 63) / 2 grey, black above.
  EXPECT_EQ(neutral.At(34, 30), 0x9F9F9Fu);
  // On this view of 40 pixels a neutral bar begins at y = 20, so y = 10 is above it. The grey just
  // checked is (255 + 63) / 2 = 159, or 0x9F.
  EXPECT_EQ(neutral.At(34, 10), 0x000000u);
  EXPECT_EQ(neutral.At(30, 10), 0xFFFFFFu);  // the band's frame
  EXPECT_EQ(neutral.At(38, 10), 0xFFFFFFu);
  EXPECT_EQ(neutral.At(34, 20), 0xFFFFFFu);  // the preamplifier line at 1.0
  // The two equalizers differ in COLOR_PREAMP: EQ has none and draws the line in its pen colour,
  // while EQ2 draws it in the red it names.
  Rendered other(*set.Find("EQ2"));
  EXPECT_EQ(other.At(34, 20), 0xFF0000u);
  // The engine had the current preset at once.
  ASSERT_FALSE(host_.equalizer_sent.empty());
  // The values are the bands followed by the preamplifier at index kEqualizerBands; 1.0 is neutral
  // for both.
  EXPECT_EQ(host_.equalizer_sent.back()[5], 1.0f);
}

TEST_F(SkinViewsTest, EqualizerTakesBandsFromTheLeftButtonAndPreampFromTheRight) {
  SkinSet set(host_);
  ASSERT_TRUE(Load(set, kEqualizerSkin));
  auto* eq = static_cast<SkinEqualizer*>(set.Find("EQ"));
  auto* eq2 = static_cast<SkinEqualizer*>(set.Find("EQ2"));
  wintest::PumpMessages(100ms);
  // Loading already sent a preset; clearing the record makes the checks below depend on the clicks
  // alone.
  host_.equalizer_sent.clear();

  // The top edge of band 5 is a full bar; it goes to the engine at once.
  wintest::Click(eq->window(), {54, 0});
  // The expected values follow 1.5 - y / 40: y = 0 gives 1.5, y = 10 gives 1.25, y = 20 the
  // neutral 1.0 and y = 39 gives 0.525. Bands are ten pixels wide, so x = 54 is in band 5.
  EXPECT_FLOAT_EQ(eq->presets().Current()[5], 1.5f);
  ASSERT_FALSE(host_.equalizer_sent.empty());
  EXPECT_FLOAT_EQ(host_.equalizer_sent.back()[5], 1.5f);
  // The bottom edge empties it.
  wintest::Click(eq->window(), {54, 39});
  EXPECT_NEAR(eq->presets().Current()[5], 0.525f, 1e-4);
  wintest::PumpMessages(50ms);
  // Read from the live window and not from a fresh Rendered, so it also shows that the click led
  // to a repaint. At y = 25 a neutral band would be grey.
  EXPECT_EQ(wintest::CaptureClient(eq->window()).At(54, 25), 0x000000u);

  // A left drag sets every band it passes; the other equalizer follows on release.
  Drag(eq->window(), {5, 10}, {155, 10}, 30);
  // From x = 5 to 155 in 30 steps is five pixels a step, so no ten-pixel band can be jumped over.
  // The height y = 10 gives 1.5 - 10 / 40 = 1.25.
  for (int band = 0; band < kEqualizerBands; ++band) EXPECT_NEAR(eq->presets().Current()[band], 1.25f, 0.01f) << band;
  // EQ2 keeps its own presets, so this value can only have come over from EQ.
  EXPECT_NEAR(eq2->presets().Current()[9], 1.25f, 0.01f);
  EXPECT_EQ(GetCapture(), nullptr);

  // A right drag to the top sets the preamplifier, held to 1.4; bands stay.
  Drag(eq->window(), {80, 30}, {80, 0}, 5, true);
  // At y = 0 a band would get 1.5, but the preamplifier stops at its upper limit of 1.4. It is
  // stored behind the last band.
  EXPECT_FLOAT_EQ(eq->presets().Current()[kEqualizerBands], 1.4f);
  EXPECT_FLOAT_EQ(host_.equalizer_sent.back()[kEqualizerBands], 1.4f);
  EXPECT_NEAR(eq->presets().Current()[3], 1.25f, 0.01f);
  Drag(eq->window(), {80, 10}, {80, 39}, 5, true);
  // The lower limit in the same way: y = 39 would give 0.525 and is held to 0.6.
  EXPECT_FLOAT_EQ(eq->presets().Current()[kEqualizerBands], 0.6f);
  wintest::PumpMessages(50ms);
  // The line moved near the bottom of every band (40 - 40 x 0.1, truncated in float).
  Rendered low(*eq2);
  // A preamplifier of 0.6 puts the line at (1.5 - 0.6) * 40 = 36, or 35 after truncation, so rows
  // 34 to 36 are searched. One column is enough: x = 125 lies inside band 12, away from its frame.
  EXPECT_TRUE(AreaHas(low, 125, 34, 126, 37, 0xFF0000));
  // No line may be left at an earlier place, such as y = 20 for neutral or y = 4 for 1.4.
  EXPECT_FALSE(AreaHas(low, 125, 0, 126, 30, 0xFF0000));
}

TEST_F(SkinViewsTest, PresetButtonsLoadResetAndPresetCSurvivesARebuild) {
  {
    // The inner block ends the first skin before a second one is built on the same host and
    // registry.
    SkinSet set(host_);
    ASSERT_TRUE(Load(set, kEqualizerSkin));
    auto* eq = static_cast<SkinEqualizer*>(set.Find("EQ"));
    EXPECT_EQ(eq->presets().current, 0);
    EXPECT_EQ(set.Find("SETA")->command_state(), 1);  // the button of the preset in use shows it
    // Changing preset A before leaving it gives the checks a value that sets it apart from C, here
    // and after the rebuild.
    wintest::Click(eq->window(), {4, 0});             // preset A: band 0 full
    wintest::Click(set.Find("SETC")->window(), {5, 5});
    EXPECT_EQ(eq->presets().current, 2);
    EXPECT_EQ(static_cast<SkinEqualizer*>(set.Find("EQ2"))->presets().current, 2);
    // Band 0 is 1.5 in preset A, so 1.0 shows that the values of C were sent and not those of A.
    EXPECT_FLOAT_EQ(host_.equalizer_sent.back()[0], 1.0f);  // preset C went to the engine
    wintest::Click(eq->window(), {24, 0});                 // preset C: band 2 full
    wintest::Click(eq->window(), {34, 0});                 // and band 3, which the reset takes back
    wintest::Click(set.Find("RESET")->window(), {5, 5});
    EXPECT_FLOAT_EQ(eq->presets().Current()[3], 1.0f);
    EXPECT_FLOAT_EQ(host_.equalizer_sent.back()[3], 1.0f);
    // Band 2 is set again after the reset, so that preset C has a value of its own for the second
    // skin to find.
    wintest::Click(eq->window(), {24, 0});
    set.DestroyAll();
  }
  // Read straight from the store, past the equalizer. The default of -1 is no preset number, so a
  // missing value can't pass for one.
  EXPECT_EQ(melodeck::ReadIntSetting("PL", "EQCurrentSet", -1, false), 2);
  // Cleared so that the last record checked below comes from the second load.
  host_.equalizer_sent.clear();
  SkinSet again(host_);
  ASSERT_TRUE(Load(again, kEqualizerSkin));
  auto* eq = static_cast<SkinEqualizer*>(again.Find("EQ"));
  EXPECT_EQ(eq->presets().current, 2);
  EXPECT_FLOAT_EQ(eq->presets().sets[2][2], 1.5f);
  // Preset A was not in use when the skin was taken down, yet its change has to be kept as well.
  EXPECT_FLOAT_EQ(eq->presets().sets[0][0], 1.5f);
  // No click has happened in this skin: loading alone sends the stored preset to the engine.
  EXPECT_FLOAT_EQ(host_.equalizer_sent.back()[2], 1.5f);
  EXPECT_EQ(again.Find("SETC")->command_state(), 1);
  EXPECT_EQ(again.Find("SETA")->command_state(), 0);
}

TEST_F(SkinViewsTest, StoredPresetsOutOfShapeReadAsNeutralPresetA) {
  // Presets A to C are numbered 0 to 2, so 7 names none of them and has to fall back to 0.
  melodeck::WriteIntSetting("PL", "EQCurrentSet", 7);
  // Ten bytes are two and a half floats, too few for even one preset, so the size alone marks the
  // block as unusable.
  const uint8_t short_block[10] = {1, 2, 3};
  melodeck::WriteBlockSetting("PL", "EQSet", short_block, sizeof short_block);
  SkinSet set(host_);
  ASSERT_TRUE(Load(set, kEqualizerSkin));
  auto* eq = static_cast<SkinEqualizer*>(set.Find("EQ"));
  EXPECT_EQ(eq->presets().current, 0);
  for (const auto& preset : eq->presets().sets) {
    for (float v : preset) EXPECT_EQ(v, 1.0f);
  }
}

TEST_F(SkinViewsTest, EqualizerTooSmallForBandsDrawsItsBackgroundAndIgnoresTheMouse) {
  SkinSet set(host_);
  ASSERT_TRUE(Load(set, R"(OBJECT MAIN = WINDOW { LEFT = 100 ; TOP = 100 ; WIDTH = 100 ; HEIGHT = 60 ;
    OBJECT EQ = EQUALIZER { LEFT = 10 ; TOP = 10 ; WIDTH = 12 ; HEIGHT = 30 ;
      BRUSH_COLOR = 0 , 0 , 255 ; PEN_COLOR = 0 , 0 , 255 ; } })"));
  auto* eq = static_cast<SkinEqualizer*>(set.Find("EQ"));
  EXPECT_EQ(Rendered(*eq).At(5, 15), 0x0000FFu);
  // On an equalizer with bands a click at y = 0 would set 1.5. Twelve pixels leave less than one
  // for each of the sixteen bands, so there is no band to hit.
  wintest::Click(eq->window(), {5, 0});
  for (float v : eq->presets().Current()) EXPECT_EQ(v, 1.0f);
  // A click that is ignored must not leave the mouse captured either.
  EXPECT_EQ(GetCapture(), nullptr);
}

// ---------------------------------------------------------------- playlist

constexpr const char* kPlaylistSkin = R"(
OBJECT MAIN = WINDOW { LEFT = 100 ; TOP = 100 ; WIDTH = 300 ; HEIGHT = 200 ; BRUSH_COLOR = 30 , 30 , 30 ;
  OBJECT LIST = PLAYLIST { LEFT = 10 ; TOP = 10 ; WIDTH = 200 ; HEIGHT = 100 ; ROW_HEIGHT = 10 ;
    FONT_NAME = Tahoma ; FONT_SIZE = 10 ; FONT_COLOR = 0 , 0 , 0 ; COLOR_ACTIVE = 255 , 0 , 0 ;
    BRUSH_COLOR = 200 , 200 , 200 ; PEN_COLOR = 0 , 0 , 0 ; TARGET = SCROLLER ; }
  OBJECT WRONG = PLAYLIST { LEFT = 10 ; TOP = 120 ; WIDTH = 200 ; HEIGHT = 30 ; ROW_HEIGHT = 10 ; TARGET = PANE ; }
  OBJECT PANE = PANEL { LEFT = 220 ; TOP = 10 ; WIDTH = 20 ; HEIGHT = 20 ; }
  OBJECT PGDOWN = BUTTON { FUNCTION = PLAYLISTPAGEDOWN ; TARGET = LIST ; LEFT = 250 ; TOP = 10 ; WIDTH = 20 ; HEIGHT = 20 ; }
  OBJECT PGUP = BUTTON { FUNCTION = PLAYLISTPAGEUP ; TARGET = LIST ; LEFT = 250 ; TOP = 40 ; WIDTH = 20 ; HEIGHT = 20 ; }
  OBJECT DOWN = BUTTON { FUNCTION = PLAYLISTDOWN ; TARGET = LIST ; LEFT = 250 ; TOP = 70 ; WIDTH = 20 ; HEIGHT = 20 ; }
  OBJECT MOVEDOWN = BUTTON { FUNCTION = PLAYLISTMOVEDOWN ; TARGET = LIST ; LEFT = 250 ; TOP = 100 ; WIDTH = 20 ; HEIGHT = 20 ; }
  OBJECT MOVEPGUP = BUTTON { FUNCTION = PLAYLISTMOVEPAGEUP ; TARGET = LIST ; LEFT = 250 ; TOP = 130 ; WIDTH = 20 ; HEIGHT = 20 ; }
  OBJECT BADDOWN = BUTTON { FUNCTION = PLAYLISTPAGEDOWN ; TARGET = PANE ; LEFT = 250 ; TOP = 160 ; WIDTH = 20 ; HEIGHT = 20 ; }
}
)";

TEST_F(SkinViewsTest, PlaylistRowsShowSelectionAndTheCurrentSong) {
  AddRows(4);
  // The selection and current row are set before the skin exists, so the view has to ask the host
  // for them and can't rely on a change notice.
  host_.rows[1].selected = true;
  host_.current_row = 2;
  SkinSet set(host_);
  ASSERT_TRUE(Load(set, kPlaylistSkin));
  auto* list = static_cast<SkinPlaylistView*>(set.Find("LIST"));
  ASSERT_NE(list, nullptr);
  // A height of 100 with rows of 10.
  EXPECT_EQ(list->rows_per_page(), 10);
  Rendered rows(*list);
  // Brush (200, 200, 200) without COLOR_SELECTED: selected rows on (165, 165, 165).
  EXPECT_EQ(rows.At(120, 15), 0xA5A5A5u);
  // Row 0 is not selected and keeps the brush colour, 200 being 0xC8. At x = 120 the point is
  // right of the short title and left of the length.
  EXPECT_EQ(rows.At(120, 5), 0xC8C8C8u);
  // The current song's text in COLOR_ACTIVE, the others in the font colour.
  EXPECT_TRUE(AreaHas(rows, 2, 20, 120, 30, 0xFF0000));
  // Covers rows 0 and 1, so neither being first nor being selected turns the text red.
  EXPECT_FALSE(AreaHas(rows, 2, 0, 120, 20, 0xFF0000));
  EXPECT_TRUE(AreaHas(rows, 2, 0, 120, 10, 0x000000));
  // Rows past the list stay empty.
  EXPECT_FALSE(AreaHas(rows, 2, 41, 190, 99, 0x000000));
}

TEST_F(SkinViewsTest, PlaylistRowsEndInTheirLengthAtTheRightEdge) {
  host_.rows.push_back({"Short", "", "a.mp3", false, 205.0f});
  host_.rows.push_back({"Not yet read", "", "b.mp3", false, 0.0f});
  // Eighty wide letters can't fit into 200 pixels, so this title has to be cut.
  host_.rows.push_back({std::string(80, 'W'), "", "c.mp3", false, 61.0f});
  SkinSet set(host_);
  ASSERT_TRUE(Load(set, kPlaylistSkin));
  auto* list = static_cast<SkinPlaylistView*>(set.Find("LIST"));
  ASSERT_NE(list, nullptr);
  Rendered rows(*list);
  // Every row, known length or not, has text at its right edge, and a short
  // title leaves the middle of its row empty.
  for (int row = 0; row < 3; ++row) EXPECT_TRUE(AreaHas(rows, 180, row * 10, 198, row * 10 + 10, 0x000000)) << row;
  // Only the first two rows are checked for an empty middle; the long title of the third is meant
  // to fill it.
  EXPECT_FALSE(AreaHas(rows, 80, 0, 150, 10, 0x000000));
  EXPECT_FALSE(AreaHas(rows, 80, 10, 150, 20, 0x000000));
  // A title too long runs up to the length, not over it: a text-free strip
  // stays between them.
  bool gap_found = false;
  // Four neighbouring columns must be free of black over the whole row height, so a narrow space
  // between two letters doesn't pass for the gap. The last strip tried ends at x = 193.
  for (int x = 140; x < 190 && !gap_found; ++x) gap_found = !AreaHas(rows, x, 20, x + 4, 30, 0x000000);
  // Shows that the title does reach this far; without it, a missing title would also produce a
  // gap.
  EXPECT_TRUE(AreaHas(rows, 100, 20, 140, 30, 0x000000));
  EXPECT_TRUE(gap_found);
}

TEST_F(SkinViewsTest, PlaylistSelectsWithShiftAndCtrlAndPlaysOnDoubleClick) {
  AddRows(12);
  SkinSet set(host_);
  ASSERT_TRUE(Load(set, kPlaylistSkin));
  HWND list = set.Find("LIST")->window();
  wintest::PumpMessages(100ms);
  // Rows are ten pixels high and the list is not scrolled, so y = 35 is row 3; likewise 75 is row
  // 7 and 55 is row 5.
  wintest::Click(list, {50, 35});  // row 3
  // Shift selects from the row clicked before to this one, both included.
  ClickWith(list, {50, 75}, VK_SHIFT);
  EXPECT_EQ(host_.SelectedRows(), (std::vector<int>{3, 4, 5, 6, 7}));
  ClickWith(list, {50, 55}, VK_CONTROL);
  // Ctrl switches the clicked row alone: row 5 was selected and drops out, while the others stay.
  EXPECT_EQ(host_.SelectedRows(), (std::vector<int>{3, 4, 6, 7}));
  // Beyond the list nothing is selected.
  wintest::Click(set.Find("WRONG")->window(), {50, 25});
  // Both views work on the rows of the one host, so a click without a key has to clear whatever
  // was selected through either of them.
  wintest::Click(list, {50, 35});
  EXPECT_EQ(host_.SelectedRows(), (std::vector<int>{3}));
  // The view shows it at once.
  wintest::PumpMessages(50ms);
  // Taken from the window itself, so the new selection must have been repainted without further
  // prompting.
  EXPECT_EQ(wintest::CaptureClient(list).At(190, 35), 0xA5A5A5u);

  wintest::DoubleClickInWindow(list, {50, 95});
  ASSERT_EQ(host_.played_rows, (std::vector<int>{9}));
  // A right click on an unselected row selects it alone and opens the item menu.
  wintest::Click(list, {50, 15}, true);
  EXPECT_EQ(host_.SelectedRows(), (std::vector<int>{1}));
  // An assertion that stops the test, since the next lines read the first popup.
  ASSERT_EQ(host_.popups.size(), 1u);
  EXPECT_EQ(host_.popups[0].name, "ITEM");
  // The popup belongs to the skin's window, not to the playlist that was clicked.
  EXPECT_EQ(host_.popups[0].owner, set.Find("MAIN"));
}

TEST_F(SkinViewsTest, PlaylistCommandsScrollAndMoveAndTheSliderFollows) {
  AddRows(30);
  SkinSet set(host_);
  ASSERT_TRUE(Load(set, kPlaylistSkin));
  // The skin names SCROLLER as TARGET but defines no such object; the fake is added under that
  // name once the skin has loaded.
  FakeScrollSlider slider(set, "SCROLLER");
  set.AddObject(&slider);
  auto* list = static_cast<SkinPlaylistView*>(set.Find("LIST"));
  // Presses go through real clicks, so the button's FUNCTION and TARGET are tested along with the
  // view.
  auto press = [&](const char* button) { wintest::Click(set.Find(button)->window(), {5, 5}); };

  // The first sync links the slider both ways.
  press("PGDOWN");
  EXPECT_EQ(list->first_shown(), 10);
  EXPECT_EQ(slider.links, 1);
  EXPECT_EQ(slider.linked, static_cast<ScrolledView*>(list));
  EXPECT_EQ(slider.linked_name, Command::ScrollPlaylist);
  // The slider shows the top row as a share of the furthest one. With 30 rows and 10 to a page
  // that is row 20, so row 10 gives 10 / 20 = 50 percent.
  EXPECT_FLOAT_EQ(slider.values.back(), 50.0f);
  press("PGDOWN");
  EXPECT_EQ(list->first_shown(), 20);
  press("PGDOWN");  // 30 would pass the end
  EXPECT_EQ(list->first_shown(), 20);
  press("DOWN");  // the last page is shown
  EXPECT_EQ(list->first_shown(), 20);
  press("PGUP");
  EXPECT_EQ(list->first_shown(), 10);
  // Still one link after five commands: the view links its slider once and then only sends values.
  EXPECT_EQ(slider.links, 1);

  // The slider moved by the user scrolls the view.
  slider.linked->ScrollFromSlider(100.0f);
  // 100 percent is row 20, the start of the last full page, and not row 29.
  EXPECT_EQ(list->first_shown(), 20);
  slider.linked->ScrollFromSlider(0.0f);
  EXPECT_EQ(list->first_shown(), 0);

  // Moving the selection one row down past the page keeps it in sight.
  host_.rows[9].selected = true;
  // The title identifies the row after the move, when its index has changed.
  const std::string moved = host_.rows[9].title;
  press("MOVEDOWN");
  EXPECT_EQ(host_.rows[10].title, moved);
  EXPECT_EQ(host_.SelectedRows(), (std::vector<int>{10}));
  // The page showed rows 0 to 9; for row 10 to be visible the top has to move by exactly one.
  EXPECT_EQ(list->first_shown(), 1);
  press("MOVEPGUP");
  EXPECT_EQ(host_.SelectedRows(), (std::vector<int>{0}));
  // The selected row is now 0, above the top row 1, so the view scrolls back by one.
  EXPECT_EQ(list->first_shown(), 0);

  // Targets of the wrong kind are left alone.
  press("BADDOWN");
  EXPECT_EQ(list->first_shown(), 0);
  auto* wrong = static_cast<SkinPlaylistView*>(set.Find("WRONG"));
  // The TARGET of this view is a panel, and even an explicit refresh must not treat it as a
  // slider.
  wrong->Refresh();
  EXPECT_EQ(set.Find("PANE")->kind(), ObjectKind::Panel);
  // Linking gives a slider the function name of its view, so an empty function shows that the
  // panel was not linked.
  EXPECT_EQ(set.Find("PANE")->function(), "");
}

// The skin's own rectangle slider as the view's TARGET: the view renames it and
// shows its top row on it; the slider moved by its owner scrolls the view.
TEST_F(SkinViewsTest, ARealScrollSliderAndItsPlaylistFollowEachOther) {
  AddRows(30);
  SkinSet set(host_);
  ASSERT_TRUE(Load(set, R"(
OBJECT MAIN = WINDOW { LEFT = 100 ; TOP = 100 ; WIDTH = 300 ; HEIGHT = 200 ; BRUSH_COLOR = 30 , 30 , 30 ;
  OBJECT LIST = PLAYLIST { LEFT = 10 ; TOP = 10 ; WIDTH = 200 ; HEIGHT = 100 ; ROW_HEIGHT = 10 ; TARGET = SCROLLER ; }
  OBJECT SCROLLER = SLIDER { DIRECTION = VERTICALRECT ; WAYPOINT = ( 5 , 5 , 0 ) ( 5 , 95 , 100 ) ;
    LEFT = 220 ; TOP = 10 ; WIDTH = 12 ; HEIGHT = 100 ; BRUSH_COLOR = 90 , 90 , 90 ; PEN_COLOR = 200 , 200 , 200 ; }
  OBJECT PGDOWN = BUTTON { FUNCTION = PLAYLISTPAGEDOWN ; TARGET = LIST ; LEFT = 250 ; TOP = 10 ; WIDTH = 20 ; HEIGHT = 20 ; }
}
)"));
  auto* list = static_cast<SkinPlaylistView*>(set.Find("LIST"));
  auto* slider = static_cast<SkinSlider*>(set.Find("SCROLLER"));
  ASSERT_NE(list, nullptr);
  ASSERT_NE(slider, nullptr);
  wintest::Click(set.Find("PGDOWN")->window(), {5, 5});
  EXPECT_EQ(list->first_shown(), 10);
  // The script gives the slider no FUNCTION; the name is there because the view linked itself
  // during the page down.
  EXPECT_EQ(slider->function(), "SCROLLPLAYLIST");
  // Row 10 of the 20 rows the view can scroll, as with the fake slider.
  EXPECT_FLOAT_EQ(slider->slider_value(), 50.0f);
  // Setting the value on the slider has to reach the view through the link, with no call to the
  // view itself.
  slider->SetValue(100.0f);
  EXPECT_EQ(list->first_shown(), 20);
  slider->SetValue(0.0f);
  EXPECT_EQ(list->first_shown(), 0);
}

TEST_F(SkinViewsTest, PlaylistDragScrollsARowPerStepAndEndsOnLostCapture) {
  AddRows(30);
  SkinSet set(host_);
  ASSERT_TRUE(Load(set, kPlaylistSkin));
  auto* list = static_cast<SkinPlaylistView*>(set.Find("LIST"));
  HWND window = list->window();
  wintest::PumpMessages(100ms);

  // Client points are converted at each use, because the mouse helpers here take screen points.
  auto at = [&](POINT p) { return wintest::ScreenPoint(window, p); };
  wintest::MoveCursorTo(at({50, 25}));
  wintest::PressButton(at({50, 25}));
  wintest::MoveCursorTo(at({50, 60}));
  // The drag selects from the row of the press, 25 / 10 = 2, to the row under the cursor, 60 / 10
  // = 6.
  EXPECT_EQ(host_.SelectedRows(), (std::vector<int>{2, 3, 4, 5, 6}));
  // Held below the view: one row per step, up to the last page, then it stops.
  wintest::MoveCursorTo(at({50, 130}));
  // Straight after leaving the view it has scrolled only a little: it must go row by row and not
  // jump to the end.
  EXPECT_LT(list->first_shown(), 5);
  // Scrolling goes on while the cursor rests, so the test waits for the last page, 30 - 10 = 20,
  // and gives up after five seconds.
  ASSERT_TRUE(wintest::WaitUntil([&] { return list->first_shown() == 20; }, 5s));
  // Time for further steps, to show that scrolling stops at the last page while the button is
  // still down.
  wintest::PumpMessages(200ms);
  EXPECT_EQ(list->first_shown(), 20);
  EXPECT_TRUE(list->dragging());
  std::vector<int> selected = host_.SelectedRows();
  // The drag keeps its starting row 2 although that row has long scrolled out of sight; the other
  // end is the last row of the list.
  EXPECT_EQ(selected.front(), 2);
  EXPECT_EQ(selected.back(), 29);
  wintest::ReleaseButton(at({50, 130}));
  EXPECT_FALSE(list->dragging());
  EXPECT_EQ(GetCapture(), nullptr);

  // Capture taken away in the middle of a drag ends it.
  wintest::PressButton(at({50, 25}));
  EXPECT_TRUE(list->dragging());
  // Windows tells the list that it has lost the capture, and that alone has to end the drag, as
  // the button is still down.
  SetCapture(set.Find("MAIN")->window());
  wintest::PumpMessages(30ms);
  EXPECT_FALSE(list->dragging());
  ReleaseCapture();
  // The button was held all through; it has to come up, or the next test would start with it
  // pressed.
  wintest::ReleaseButton(at({50, 25}));
}

TEST_F(SkinViewsTest, PlaylistWithoutRowHeightStillDrawsWholeRows) {
  AddRows(3);
  SkinSet set(host_);
  ASSERT_TRUE(Load(set, R"(OBJECT MAIN = WINDOW { LEFT = 100 ; TOP = 100 ; WIDTH = 100 ; HEIGHT = 60 ;
    OBJECT LIST = PLAYLIST { LEFT = 0 ; TOP = 0 ; WIDTH = 80 ; HEIGHT = 40 ; ROW_HEIGHT = -5 ; } })"));
  auto* list = static_cast<SkinPlaylistView*>(set.Find("LIST"));
  // A height of -5 can't be used to divide the view into rows or to step down it while painting,
  // so the view has to put a positive one in its place.
  EXPECT_GE(list->row_height(), 1);
  EXPECT_GE(list->rows_per_page(), 1);
  Rendered rows(*list);  // ends
  wintest::Click(list->window(), {10, 30});
  // Which row lies at y = 30 depends on the height the view chose, and it may be past the three
  // rows, so both one and no selected row are accepted.
  EXPECT_LE(host_.SelectedRows().size(), 1u);
}

// ---------------------------------------------------------------- lyric

constexpr const char* kLyricSkin = R"(
OBJECT MAIN = WINDOW { LEFT = 100 ; TOP = 100 ; WIDTH = 320 ; HEIGHT = 260 ; BRUSH_COLOR = 30 , 30 , 30 ;
  OBJECT LYRICS = LYRIC { LEFT = 10 ; TOP = 10 ; WIDTH = 240 ; HEIGHT = 102 ; ROW_HEIGHT = 14 ;
    FONT_NAME = Tahoma ; FONT_SIZE = 12 ; FONT_COLOR = 255 , 255 , 255 ; HIGHLIGHT_COLOR = 255 , 255 , 0 ;
    BRUSH_COLOR = 0 , 0 , 0 ; PEN_COLOR = 0 , 0 , 255 ; TARGET = SCROLLER ; }
  OBJECT TINY = LYRIC { LEFT = 10 ; TOP = 150 ; WIDTH = 240 ; HEIGHT = 50 ; ROW_HEIGHT = 14 ; FONT_SIZE = 12 ;
    TARGET = PANE ; }
  OBJECT PANE = PANEL { LEFT = 260 ; TOP = 10 ; WIDTH = 20 ; HEIGHT = 20 ; }
  OBJECT LPGDOWN = BUTTON { FUNCTION = LYRICPAGEDOWN ; TARGET = LYRICS ; LEFT = 260 ; TOP = 40 ; WIDTH = 20 ; HEIGHT = 20 ; }
  OBJECT LPGUP = BUTTON { FUNCTION = LYRICPAGEUP ; TARGET = LYRICS ; LEFT = 260 ; TOP = 70 ; WIDTH = 20 ; HEIGHT = 20 ; }
  OBJECT LDOWN = BUTTON { FUNCTION = LYRICDOWN ; TARGET = LYRICS ; LEFT = 260 ; TOP = 100 ; WIDTH = 20 ; HEIGHT = 20 ; }
  OBJECT TPGDOWN = BUTTON { FUNCTION = LYRICPAGEDOWN ; TARGET = TINY ; LEFT = 260 ; TOP = 130 ; WIDTH = 20 ; HEIGHT = 20 ; }
  OBJECT BAD = BUTTON { FUNCTION = LYRICPAGEDOWN ; TARGET = PANE ; LEFT = 260 ; TOP = 160 ; WIDTH = 20 ; HEIGHT = 20 ; }
}
)";

// Lines "{code}Line i", the codes spread evenly over the song.
std::string NumberedLyric(int lines) {
  std::string lyric;
  for (int i = 0; i < lines; ++i) {
    // The line break goes between lines and not after the last, so the text has exactly as many
    // lines as asked for.
    if (i > 0) lyric += "\r\n";
    lyric += EncodeTimeCode(static_cast<double>(i) / lines) + "Line " + std::to_string(i);
  }
  return lyric;
}

TEST_F(SkinViewsTest, LyricShowsHeaderAndSungUnsungAndSplitLines) {
  host_.song.Title = "Song";
  host_.song.Artist = "Singer";
  host_.song.LyricText = "{00}Sung line\r\n{V0}Half {a0}way\r\n{z0}Later";
  // {V0} lies at 1922 / 3844 = 0.5 of the song and {a0} at 2232 / 3844, about 0.58, so 0.55 falls
  // inside the second line.
  host_.fraction = 0.55;  // {V0} reached, {a0} not yet
  SkinSet set(host_);
  ASSERT_TRUE(Load(set, kLyricSkin));
  auto* view = static_cast<SkinLyricView*>(set.Find("LYRICS"));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->visible_rows(), 4);  // (102 - 36) / 14
  Rendered lyric(*view);
  const uint32_t white = 0xFFFFFF;
  const uint32_t yellow = 0xFFFF00;
  EXPECT_TRUE(AreaHas(lyric, 1, 1, 200, 24, white));  // the header
  EXPECT_FALSE(AreaHas(lyric, 1, 1, 200, 24, yellow));
  // Rows begin below the header of 36 pixels and are 14 high, so row 1 covers y = 50 to 63. The
  // outermost columns are left out because the frame is there.
  auto row = [&](int r, uint32_t colour) { return AreaHas(lyric, 1, 36 + r * 14, 239, 36 + (r + 1) * 14, colour); };
  EXPECT_TRUE(row(0, yellow));
  EXPECT_FALSE(row(0, white));
  // The split line shows both colours: the words before {a0} are sung, the one after it is not.
  EXPECT_TRUE(row(1, yellow));
  EXPECT_TRUE(row(1, white));
  EXPECT_FALSE(row(2, yellow));
  EXPECT_TRUE(row(2, white));
  EXPECT_EQ(view->line_state(0), LineState::Sung);
  EXPECT_EQ(view->line_state(1), LineState::Split);
  EXPECT_EQ(view->line_state(2), LineState::Unsung);
  EXPECT_EQ(lyric.At(0, 50), 0x0000FFu);  // the frame
}

TEST_F(SkinViewsTest, LyricClicksSeekToTheCodeBeforeTheWord) {
  host_.song.LyricText = "{00}Sung line\r\n{V0}Half {a0}way\r\n{z0}Later";
  SkinSet set(host_);
  ASSERT_TRUE(Load(set, kLyricSkin));
  HWND window = set.Find("LYRICS")->window();
  wintest::PumpMessages(100ms);
  wintest::Click(window, {100, 10});  // the header
  // The header takes the top 36 pixels, so y = 10 hits no line.
  EXPECT_TRUE(host_.seeks.empty());
  wintest::Click(window, {1, 36 + 14 + 5});  // left of the line: its first character
  wintest::Click(window, {230, 36 + 14 + 5});  // right of it: its last word
  wintest::Click(window, {100, 36 + 3 * 14 + 5});  // no line there
  // Four clicks but two seeks: the header and the empty fourth row add nothing.
  ASSERT_EQ(host_.seeks.size(), 2u);
  // The code's share of the song times its 100 seconds, which is 50 here and about 58.06 for the
  // next. The values pass through float, hence the tolerance.
  EXPECT_NEAR(host_.seeks[0], 1922.0 / 3844 * 100, 1e-4);
  EXPECT_NEAR(host_.seeks[1], 2232.0 / 3844 * 100, 1e-4);
}

TEST_F(SkinViewsTest, LyricScrollsByCommandsSliderAndByItselfWhilePlaying) {
  host_.song.LyricText = NumberedLyric(40);
  SkinSet set(host_);
  ASSERT_TRUE(Load(set, kLyricSkin));
  FakeScrollSlider slider(set, "SCROLLER");
  set.AddObject(&slider);
  auto* view = static_cast<SkinLyricView*>(set.Find("LYRICS"));
  auto press = [&](const char* button) { wintest::Click(set.Find(button)->window(), {5, 5}); };

  press("LPGDOWN");  // V = 4: pages of 2 lines
  EXPECT_EQ(view->top_line(), 2);
  EXPECT_EQ(slider.linked_name, Command::ScrollLyric);
  // With 40 lines and 4 rows the last top line is 36, so the slider shows 2 / 36, about 5.6
  // percent.
  EXPECT_NEAR(slider.values.back(), 2.0f / 36 * 100, 1e-4);
  press("LDOWN");
  EXPECT_EQ(view->top_line(), 3);
  press("LPGUP");
  // A page up takes back the same two lines that a page down adds: 3 - 2 = 1.
  EXPECT_EQ(view->top_line(), 1);
  slider.linked->ScrollFromSlider(100.0f);
  EXPECT_EQ(view->top_line(), 36);
  press("LPGDOWN");
  // The end is already shown, so another page down changes nothing.
  EXPECT_EQ(view->top_line(), 36);

  // A view of one row still pages on.
  auto* tiny = static_cast<SkinLyricView*>(set.Find("TINY"));
  // 50 pixels less the header of 36 leave 14, which is one row.
  EXPECT_EQ(tiny->visible_rows(), 1);
  press("TPGDOWN");
  // Half of one row would round down to no movement at all, so a page is at least one line.
  EXPECT_EQ(tiny->top_line(), 1);
  press("BAD");  // names a panel
  EXPECT_EQ(set.Find("PANE")->function(), "");

  // While playing, the last shown line beginning to be sung moves up to the second row.
  set.RefreshLyricViews(1, true);
  EXPECT_EQ(view->top_line(), 0);
  host_.playing = true;
  host_.fraction = 2.5 / 40;  // line 2 sung; line 3, the last shown, comes next
  set.RefreshLyricViews(0, false);
  EXPECT_EQ(view->top_line(), 2);
  // Scrolling by itself must move the slider just as the commands do.
  EXPECT_NEAR(slider.values.back(), 2.0f / 36 * 100, 1e-4);
}

TEST_F(SkinViewsTest, LyricWithoutCodesIsDrawnUnsungAndIgnoresClicks) {
  host_.song.LyricText = "plain words\r\nmore";
  // Far into a playing song nearly all of a coded lyric would count as sung, so highlighting by
  // position alone would show up here.
  host_.fraction = 0.9;
  host_.playing = true;
  SkinSet set(host_);
  ASSERT_TRUE(Load(set, kLyricSkin));
  auto* view = static_cast<SkinLyricView*>(set.Find("LYRICS"));
  Rendered lyric(*view);
  // The header is left out at the top and the frame at the sides, so only the lyric rows are
  // searched.
  EXPECT_FALSE(AreaHas(lyric, 1, 36, 239, 101, 0xFFFF00));
  EXPECT_TRUE(AreaHas(lyric, 1, 36, 239, 50, 0xFFFFFF));
  wintest::Click(view->window(), {20, 40});
  // Without a code there is no time to seek to, although the click hits the first line.
  EXPECT_TRUE(host_.seeks.empty());
  set.RefreshLyricViews(0, false);
  // With nothing to tell which line is being sung, the refresh must leave the view where it is.
  EXPECT_EQ(view->top_line(), 0);
}

}  // namespace
}  // namespace melodeck::skin
