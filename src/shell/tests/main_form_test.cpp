/*
 * Tests the main form by building real forms and replacing the music manager and playback engine
 * with fakes. Both fakes write to one shared call log owned by the fixture, so a test can check
 * the order of calls across the two. Tests drive the form through its timer method, its caption
 * plus a sent window message, or its teardown method, then read the log, the fakes' counters or
 * the window itself. The splash picture is deleted around each test, so a test that needs a
 * working form must either copy the picture in or turn the startup screen off before building the
 * form.
 */
#include "shell/main_form.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "settings/settings_store.h"
#include "forms/program_files.h"
#include "shell/command_line.h"
#include "testing/wintest.h"

namespace melodeck::shell {
namespace {

struct Calls {
  std::vector<std::string> list;
};

// Models the playlist as a bare row count, so a test can decide whether opening a file leaves
// anything to play.
class FakeMusicManager : public MusicManagerPart {
 public:
  explicit FakeMusicManager(Calls& calls) : calls_(calls) {}
  int PlaylistCount() const override { return count; }
  void RemoveAll() override {
    count = 0;
    calls_.list.push_back("RemoveAll");
  }
  void AddFile(const std::string& path) override {
    // With add_succeeds false the call is still logged but the count stays put, which is how a
    // file that yields no row looks to the form.
    count += add_succeeds ? 1 : 0;
    calls_.list.push_back("AddFile " + path);
  }
  void LoadPlaylistFile(const std::string& path) override {
    // Loading sets the count instead of adding to it, so earlier rows do not survive a playlist
    // load.
    count = rows_in_playlist_file;
    calls_.list.push_back("LoadPlaylistFile " + path);
  }
  void RefreshStatus() override { calls_.list.push_back("RefreshStatus"); }

  int count = 0;
  bool add_succeeds = true;
  int rows_in_playlist_file = 3;

 private:
  Calls& calls_;
};

// One-off commands go to the shared log, while the calls expected on timer ticks are only counted.
// Logging those as well would break the tests that expect an empty log or an exact list.
class FakePlayback : public PlaybackHost {
 public:
  explicit FakePlayback(Calls& calls) : calls_(calls) {}
  bool IsPlaying() const override { return playing; }
  int32_t EngineState() const override { return engine_state; }
  void RefreshLyricViews(int mode, bool reset) override {
    ++lyric_refreshes;
    EXPECT_EQ(0, mode);
    EXPECT_FALSE(reset);
  }
  void UpdatePosition() override { ++position_updates; }
  void ApplyEndOfSongRule() override { calls_.list.push_back("EndOfSong"); }
  void FollowEngineState() override { ++state_follows; }
  void ApplyStartPosition() override { calls_.list.push_back("StartPosition"); }
  void PlayEntry(int index) override { calls_.list.push_back("PlayEntry " + std::to_string(index)); }
  void Play() override { calls_.list.push_back("Play"); }
  void Stop() override { calls_.list.push_back("Stop"); }
  void NextSong() override { calls_.list.push_back("NextSong"); }
  void PrevSong() override { calls_.list.push_back("PrevSong"); }
  const tagMusicInformation& CurrentSong() const override { return song_; }
  int CurrentIndex() const override { return 0; }
  void SetCurrentSong(const tagMusicInformation&, int) override {}
  void ReloadCurrentSong() override {}

  bool playing = false;
  int32_t engine_state = 0;
  int lyric_refreshes = 0;
  int position_updates = 0;
  int state_follows = 0;

 private:
  Calls& calls_;
  tagMusicInformation song_;
};

std::string SplashPath() { return forms::ProgramDirectory() + "splash.bmp"; }

class MainFormTest : public ::testing::Test {
 protected:
  // A picture left by an interrupted run would otherwise let the missing-picture test build its
  // first form successfully.
  void SetUp() override { DeleteFileA(SplashPath().c_str()); }
  void TearDown() override { DeleteFileA(SplashPath().c_str()); }
  // Call this before building the form: with the setting untouched the startup screen is on, and
  // the missing picture makes the form fail.
  void WithoutStartupScreen() { WriteSetting(settings::kSplashScreen, 0); }

  wintest::ScopedRegistryCleanup clean_;
  ShellParts parts_;
  Calls calls_;
};

TEST_F(MainFormTest, StartupScreenShowsThePictureAndTheLatestText) {
  ASSERT_TRUE(CopyFileA(MELODECK_SOURCE_DIR "/assets/splash.bmp", SplashPath().c_str(), FALSE));
  MainForm form(nullptr, parts_);
  ASSERT_FALSE(form.Failed()) << form.FailureText();
  EXPECT_TRUE(IsWindowVisible(form.Handle()));
  EXPECT_EQ(WS_EX_TOPMOST, GetWindowLongA(form.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ("Melodeck", wintest::WindowText(form.Handle()));

  form.ShowStartupText("Initializing MusicManager...");
  form.ShowStartupText("Loading Skin0...");
  // The capture reads the screen, so the window needs time to handle its paint messages first.
  wintest::PumpMessages(std::chrono::milliseconds(200));
  wintest::Pixels shown = wintest::CaptureScreen(form.Handle());
  // The pixel ranges below are fixed coordinates and hold only for a picture of this size.
  ASSERT_EQ(400, shown.width);
  ASSERT_EQ(250, shown.height);
  std::filesystem::create_directories(MELODECK_TEST_TMP_DIR "/shell");
  wintest::SaveBitmap(shown, MELODECK_TEST_TMP_DIR "/shell/splash_screen.bmp");

  // The text is drawn pale on the dark band below the picture's glowing rule,
  // and nothing of it reaches above the rule.
  auto pale = [](uint32_t p) { return ((p >> 16) & 0xFF) > 120 && ((p >> 8) & 0xFF) > 170 && (p & 0xFF) > 170; };
  // The scan covers 31 rows of 184 pixels, and more than 40 of those must be pale. Rows 216 to 218
  // belong to neither scan.
  int below = 0;
  for (int y = 219; y < 250; ++y)
    for (int x = 16; x < 200; ++x) below += pale(shown.At(x, y));
  EXPECT_GT(below, 40);
  int above = 0;
  for (int y = 190; y < 216; ++y)
    for (int x = 16; x < 200; ++x) above += pale(shown.At(x, y));
  EXPECT_EQ(0, above);
}

TEST_F(MainFormTest, MissingPictureFailsOnlyWhenTheStartupScreenIsOn) {
  {
    // Built with the setting still at its default, in its own scope so that it is gone before the
    // second form exists.
    MainForm form(nullptr, parts_);
    EXPECT_TRUE(form.Failed());
    EXPECT_NE(std::string::npos, form.FailureText().find("splash.bmp")) << form.FailureText();
  }
  WithoutStartupScreen();
  MainForm form(nullptr, parts_);
  EXPECT_FALSE(form.Failed()) << form.FailureText();
  EXPECT_FALSE(IsWindowVisible(form.Handle()));
  form.ShowStartupText("Loading Skin0...");  // no screen: nothing to show, nothing fails
}

TEST_F(MainFormTest, PumpChecksPositionAndSongEndEveryNineteenthTickOfPlay) {
  WithoutStartupScreen();
  MainForm form(nullptr, parts_);
  auto owned = std::make_unique<FakePlayback>(calls_);
  // The form takes ownership below, so this reference is the test's way to the fake; it is valid
  // only while the form keeps the playback.
  FakePlayback& playback = *owned;
  form.AttachPlayback(std::move(owned));

  // Stopped or paused: nothing but the hot keys and the face following the
  // engine's state (a pause blinks the time), and the count is kept.
  for (int i = 0; i < 40; ++i) form.PumpTimer();
  EXPECT_EQ(0, playback.lyric_refreshes);
  EXPECT_EQ(0, form.PumpTicks());
  EXPECT_EQ(40, playback.state_follows);

  playback.playing = true;
  playback.engine_state = kStatePlaying;
  for (int i = 0; i < 10; ++i) form.PumpTimer();
  playback.playing = false;
  for (int i = 0; i < 10; ++i) form.PumpTimer();
  // Ten ticks of play count and the ten after them do not, so the count waits at 10 instead of
  // restarting.
  EXPECT_EQ(10, form.PumpTicks());
  playback.playing = true;
  // These bring the count to 18, one short; the next tick makes 19, updates the position and sets
  // the count back to 0.
  for (int i = 0; i < 8; ++i) form.PumpTimer();
  EXPECT_EQ(0, playback.position_updates);
  form.PumpTimer();
  EXPECT_EQ(1, playback.position_updates);
  EXPECT_EQ(0, form.PumpTicks());
  // Lyrics refresh on every playing tick, 10 + 8 + 1, not just on the 19th.
  EXPECT_EQ(19, playback.lyric_refreshes);
  EXPECT_TRUE(calls_.list.empty()) << "engine still playing: no end-of-song rule";

  // The engine stops by itself: the next 19th tick applies the rule, once.
  playback.engine_state = kStateStopped;
  // The playing flag stays true while the engine reports stopped, so the ticks still count and the
  // rule waits for the full round.
  for (int i = 0; i < 18; ++i) form.PumpTimer();
  EXPECT_TRUE(calls_.list.empty());
  form.PumpTimer();
  EXPECT_EQ((std::vector<std::string>{"EndOfSong"}), calls_.list);
  EXPECT_EQ(2, playback.position_updates);
}

TEST_F(MainFormTest, CommandLineMessageOpensSongsAndPlaylistsByTheirEnding) {
  WithoutStartupScreen();
  struct Case {
    const char* caption;
    int32_t engine_state;
    // The exact log expected, in order. Stop comes last wherever the engine state is stopped, even
    // after PlayEntry, because the fake's PlayEntry leaves that state unchanged.
    std::vector<std::string> calls;
  } cases[] = {
      {"C:\\MUSIC\\A.MP3", kStateStopped,
       {"RemoveAll", "AddFile C:\\MUSIC\\A.MP3", "PlayEntry 0", "RefreshStatus", "Stop"}},
      {"c:\\music\\b.sh", kStatePlaying,
       {"RemoveAll", "AddFile c:\\music\\b.sh", "PlayEntry 0", "RefreshStatus"}},
      {"C:\\MUSIC\\LIST.PLA", kStatePlaying,
       {"LoadPlaylistFile C:\\MUSIC\\LIST.PLA", "PlayEntry 0", "RefreshStatus"}},
      // Windows shells quote a path with blanks: one enclosing pair is taken off.
      {"\"C:\\MY MUSIC\\A.MP3\"", kStateStopped,
       {"RemoveAll", "AddFile C:\\MY MUSIC\\A.MP3", "PlayEntry 0", "RefreshStatus", "Stop"}},
      {"C:\\MUSIC\\A.MP3\"", kStateStopped, {"RefreshStatus", "Stop"}},
      {"/C", kStateStopped, {"RefreshStatus", "Stop"}},
      {"", kStateStopped, {"RefreshStatus", "Stop"}},
  };
  for (const Case& c : cases) {
    calls_.list.clear();
    // A new form and new fakes for each case, so no rows or state carry over.
    MainForm form(nullptr, parts_);
    FakeMusicManager manager(calls_);
    form.SetMusicManager(&manager);
    auto playback = std::make_unique<FakePlayback>(calls_);
    playback->engine_state = c.engine_state;
    form.AttachPlayback(std::move(playback));

    SetWindowTextA(form.Handle(), c.caption);
    // SendMessageA returns after the form has handled the message, so the log can be compared at
    // once. The path travels in the caption, not in the parameters.
    SendMessageA(form.Handle(), kCommandLineMessage, kCommandLineParam, kCommandLineParam);
    EXPECT_EQ(c.calls, calls_.list) << c.caption;
  }
}

TEST_F(MainFormTest, AHandedOverCommandLineBecomesTheCaptionAndOneMessage) {
  // A plain window of this thread stands in for the form; nothing dispatches its messages, so the
  // posted one stays queued for PeekMessageA.
  HWND form = CreateWindowExA(0, "STATIC", "Melodeck", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, form);
  HandCommandLineTo(form, "C:\\MUSIC\\NEW.MP3");
  EXPECT_EQ("C:\\MUSIC\\NEW.MP3", wintest::WindowText(form));
  MSG msg{};
  ASSERT_TRUE(PeekMessageA(&msg, form, 1147, 1147, PM_REMOVE));
  EXPECT_EQ(123u, msg.wParam);
  EXPECT_EQ(123, msg.lParam);
  EXPECT_FALSE(PeekMessageA(&msg, form, 1147, 1147, PM_REMOVE)) << "posted once";
  DestroyWindow(form);
}

TEST_F(MainFormTest, JoystickMessagesGoToTheJoystickHandler) {
  std::vector<UINT> routed;
  // 930, 948 and 953 border the accepted numbers and must be refused.
  for (UINT message : {928u, 929u, 949u, 950u, 951u, 952u, 930u, 948u, 953u}) {
    if (IsJoystickMessage(message)) routed.push_back(message);
  }
  EXPECT_EQ((std::vector<UINT>{928, 929, 949, 950, 951, 952}), routed);
}

TEST_F(MainFormTest, TearDownStopsThePumpThenReleasesOnce) {
  WithoutStartupScreen();
  int releases = 0;
  // Both the counter and this callback outlive the form, whose destructor may run teardown again
  // at the end of the inner scope. The count is therefore checked after that scope.
  parts_.before_interface_destroyed = [&] { ++releases; };
  {
    MainForm form(nullptr, parts_);
    auto owned = std::make_unique<FakePlayback>(calls_);
    owned->playing = true;
    owned->engine_state = kStatePlaying;
    form.AttachPlayback(std::move(owned));
    form.FormDestroy();
    EXPECT_EQ(nullptr, form.Playback());
    form.PumpTimer();  // a tick still queued finds nothing to drive
    form.FormDestroy();
  }
  EXPECT_EQ(1, releases);
}

TEST_F(MainFormTest, NothingIsPlayedWhenTheFileAddsNoRow) {
  WithoutStartupScreen();
  MainForm form(nullptr, parts_);
  FakeMusicManager manager(calls_);
  manager.add_succeeds = false;
  // Covers the other route: a song leaves the count at 0 through AddFile, a playlist through
  // LoadPlaylistFile.
  manager.rows_in_playlist_file = 0;
  form.SetMusicManager(&manager);
  form.AttachPlayback(std::make_unique<FakePlayback>(calls_));
  for (const char* name : {"C:\\GONE.MP3", "C:\\EMPTY.M3U"}) {
    SetWindowTextA(form.Handle(), name);
    SendMessageA(form.Handle(), kCommandLineMessage, kCommandLineParam, kCommandLineParam);
  }
  // Only starting an entry is ruled out; other calls may appear in the log, which holds both
  // files' calls.
  for (const std::string& call : calls_.list) EXPECT_NE("PlayEntry 0", call);
}

}  // namespace
}  // namespace melodeck::shell
