// Skins applied again on a running player: the real engine, the delivered
// skins and plug-in, the Music Manager and the playback wiring of the program.
// The test program sits in a directory of its own, which it fills as the
// program directory.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "config/configuration_form.h"
#include "core/user_interface.h"
#include "shell/tests/test_media.h"
#include "forms/program_files.h"
#include "settings/settings_store.h"
#include "shell/main_form.h"
#include "shell/player.h"
#include "shell/tests/process_resources.h"
#include "skin/win32/skin_object.h"
#include "skin/win32/skin_set.h"
#include "skin/win32/skin_window.h"
#include "testing/wintest.h"

namespace melodeck::shell {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testmedia::WriteTone;
using testmedia::WriteSolidBitmap;

// The order matters: SetUp writes the playlist in it, so index 1 is b.wav, and the tests count on
// exactly three entries.
constexpr const char* kSongs[] = {"a.wav", "b.wav", "c.wav"};

class InterfaceRebuildTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const fs::path program = forms::ProgramDirectory();
    for (const char* file : {"PLAYER.DLL", "DEFAULT.SA"})
      ASSERT_TRUE(CopyFileA((std::string(MELODECK_PROGRAM_DIR "/") + file).c_str(), (program / file).string().c_str(), FALSE))
          << file;
    // Cleared first, because a recursive copy without an overwrite option fails on files left by
    // an earlier run.
    fs::remove_all(program / "SKIN");
    fs::copy(fs::path(MELODECK_SOURCE_DIR) / "assets" / "SKIN", program / "SKIN", fs::copy_options::recursive);
    fs::create_directories(program / "SKIN" / "STAGE");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement.
    // Binary mode keeps each \r\n from becoming \r\r\n.
    std::ofstream((program / "SKIN" / "STAGE" / "UI.TXT").string(), std::ios::binary)
        << "OBJECT STAGE = WINDOW {\r\n    LEFT = 40 ; TOP = 520 ; WIDTH = FIT ; HEIGHT = FIT ;\r\n"
           "    BITMAP_DEFAULT = stage.bmp ;\r\n    TYPE = BITMAP | CANMOVE ;\r\n}\r\n";
    // White, so that a tint can be read straight off the drawn pixels.
    WriteSolidBitmap((program / "SKIN" / "STAGE" / "stage.bmp").string(), 120, 60, 255, 255, 255);
    // Tones of 440, 880 and 1320 Hz. The 20 is the length in seconds that the first test expects
    // back from the engine.
    for (size_t i = 0; i < std::size(kSongs); ++i) WriteTone((program / kSongs[i]).string(), 440.0 * (i + 1), 20, 8000);
  }

  // Playlist and splash setting are stored before the form is created, and the Music Manager is
  // attached before the interface starts. A failed ASSERT here skips the test body, but TearDown
  // still runs, possibly with empty pointers.
  void SetUp() override {
    std::string history = "VERSION 10\r\n";
    for (const char* song : kSongs) history += std::string("ADD ") + SongPath(song) + "\r\nVOLUME 100\r\nSPEED 100\r\n";
    std::ofstream(forms::ProgramDirectory() + "HISTORY.PLA", std::ios::binary) << history;
    WriteSetting(settings::kSplashScreen, 0);
    parts_ = player_.Parts();
    form_ = std::make_unique<MainForm>(nullptr, parts_);
    ASSERT_FALSE(form_->Failed()) << form_->FailureText();
    music_manager_ = parts_.make_music_manager(*form_, "");
    form_->SetMusicManager(music_manager_.get());
    InterfaceFailure failure;
    ASSERT_TRUE(form_->StartInterface(&failure)) << failure.text;
    ShowWindow(form_->Handle(), SW_HIDE);
    wintest::PumpMessages(200ms);
  }

  // The form holds a plain pointer to the Music Manager, so it goes first. Left to the members'
  // own destruction, the order would be the reverse, as music_manager_ is declared after form_.
  void TearDown() override {
    form_.reset();
    music_manager_.reset();
  }

  // Backslashes throughout, since the result is compared as text with the path the playback
  // reports.
  static std::string SongPath(const char* song) {
    return fs::path(forms::ProgramDirectory() + song).make_preferred().string();
  }
  // Looked up on each call, because a rebuild replaces the interface object; a reference kept
  // across one would still mean the old interface.
  UserInterface& Ui() const { return *form_->Interface(); }
  float EngineVolume() const { return *Ui().Engine().FloatVariable(pvVolume); }
  // Null when the name is unknown or belongs to another kind of object; the kind check is what
  // makes the downcast valid.
  skin::SkinWindow* Window(const std::string& name) const {
    skin::SkinObject* object = Ui().Skins()->Find(name);
    return object && object->kind() == skin::ObjectKind::Window ? static_cast<skin::SkinWindow*>(object) : nullptr;
  }

  // Declared first and so destroyed last, after the player and the form are gone and can write no
  // more settings.
  wintest::ScopedRegistryCleanup registry_;
  wintest::ScopedAudioDevice paced_{wintest::AudioDevice::kPaced};
  Player player_;
  ShellParts parts_;
  std::unique_ptr<MainForm> form_;
  std::unique_ptr<MusicManagerPart> music_manager_;
};

TEST_F(InterfaceRebuildTest, TheSongPlayingIsStoppedAndLoadedAgainAndKeepDownSurvives) {
  PlaybackHost* playback = form_->Playback();
  ASSERT_NE(nullptr, playback);
  // An index other than 0, so that finding 1 after the rebuild cannot be a mere starting value.
  playback->PlayEntry(1);
  ASSERT_TRUE(wintest::WaitUntil([&] { return playback->EngineState() == kStatePlaying; }, 5s));
  const float volume = EngineVolume();
  // With a volume of zero the factor checks below would hold whatever Keep Down did.
  ASSERT_GT(volume, 0.0f);
  form_->Menus().ToggleKeepDown();
  ASSERT_FLOAT_EQ(volume * 0.4f, EngineVolume());
  // Both are taken before the rebuild and serve afterwards only for comparison; the old interface
  // is not used through them.
  UserInterface* old_interface = form_->Interface();
  const HWND old_main = Ui().MainWindow()->window();

  WriteSetting(settings::kTintR, 50);
  ASSERT_TRUE(form_->RebuildInterface());

  EXPECT_NE(old_interface, form_->Interface());
  EXPECT_FALSE(IsWindow(old_main)) << "the old skin windows are gone";
  ASSERT_NE(nullptr, Ui().MainWindow());
  ASSERT_NE(nullptr, Ui().SlotWindow(1)) << "the add-on skin is built again";
  EXPECT_TRUE(IsWindow(Ui().SlotWindow(1)->window()));
  EXPECT_TRUE(IsWindowVisible(Ui().SlotWindow(1)->window()));
  // Fetched again, because the earlier pointer came from the interface that was replaced.
  playback = form_->Playback();
  ASSERT_NE(nullptr, playback);
  EXPECT_FALSE(playback->IsPlaying());
  EXPECT_EQ(kStateStopped, playback->EngineState());
  EXPECT_EQ(1, playback->CurrentIndex());
  EXPECT_EQ(SongPath("b.wav"), playback->CurrentSong().FilePath);
  EXPECT_EQ("b.wav", wintest::WindowText(Ui().MainWindow()->window())) << "the new main window shows the song";
  EXPECT_NEAR(20.0f, *Ui().Engine().FloatVariable(pvLength), 0.5f) << "the song is loaded in the engine";
  EXPECT_TRUE(form_->Menus().KeepDownOn());
  // From a volume of 1.0, lowering once gives 0.4; lowering the already lowered value again would
  // give 0.16.
  EXPECT_FLOAT_EQ(volume * 0.4f, EngineVolume()) << "kept down on the restored volume, once";

  // PLAY plays it, from the new skin's button through the new playback.
  skin::SkinObject* play = Ui().FindCommandObject("PLAY");
  ASSERT_NE(nullptr, play);
  RECT area{};
  GetClientRect(play->window(), &area);
  wintest::Click(play->window(), POINT{area.right / 2, area.bottom / 2});
  EXPECT_TRUE(wintest::WaitUntil([&] { return playback->EngineState() == kStatePlaying; }, 5s));
  EXPECT_TRUE(playback->IsPlaying());
  EXPECT_EQ(1, playback->CurrentIndex());

  // Keep Down taken back on the new interface restores the volume it kept.
  form_->Menus().ToggleKeepDown();
  // Full volume here shows that the rebuild carried over the volume from before Keep Down, not the
  // lowered one.
  EXPECT_FLOAT_EQ(volume, EngineVolume());
}

TEST_F(InterfaceRebuildTest, TheMusicManagerAndTheRemoteControlsReachTheNewInterface) {
  form_->RemoteControls()->SetHotkeyAction(4, 16);
  form_->SetLiveHotkeys(true);
  // Read rather than assumed: on or off, the rebuild must leave it as it was, and the actual
  // registration must agree with it.
  const bool media_keys = form_->RemoteControls()->MediaKeysOn();
  ASSERT_TRUE(form_->RebuildInterface());
  ASSERT_NE(nullptr, form_->RemoteControls());
  EXPECT_EQ(16, form_->RemoteControls()->HotkeyAction(4)) << "the table as the Configuration window left it";
  EXPECT_TRUE(form_->LiveHotkeys());
  EXPECT_EQ(media_keys, form_->RemoteControls()->MediaKeysOn());
  EXPECT_EQ(media_keys, form_->RemoteControls()->MediaKeyRegistered(VK_MEDIA_NEXT_TRACK));

  // The playlist view of the new skin follows the Music Manager's playlist.
  skin::SkinWindow* playlist = Window("PLAYLIST");
  ASSERT_NE(nullptr, playlist);
  playlist->ShowObject();
  wintest::PumpMessages(300ms);
  const wintest::Pixels with_rows = wintest::CaptureClient(playlist->window());
  music_manager_->RemoveAll();
  wintest::PumpMessages(300ms);
  const wintest::Pixels emptied = wintest::CaptureClient(playlist->window());
  EXPECT_NE(with_rows.data, emptied.data) << "the view drew the emptied playlist";
  EXPECT_EQ(0, Ui().RowCount());
  // The three songs are needed again for the track steps below.
  music_manager_->LoadPlaylistFile(forms::ProgramDirectory() + "HISTORY.PLA");
  EXPECT_EQ(3, Ui().RowCount());

  // A media key's command at any window of ours runs one action: at the new
  // main skin window, at one of its buttons and at the Music Manager.
  PlaybackHost* playback = form_->Playback();
  playback->Stop();
  const int first = playback->CurrentIndex();
  // The high word carries the command combined with the device flag, the low word the key states.
  const LPARAM next = MAKELPARAM(0, APPCOMMAND_MEDIA_NEXTTRACK | FAPPCOMMAND_MOUSE);
  const HWND targets[] = {Ui().MainWindow()->window(), Ui().FindCommandObject("PLAY")->window(),
                          music_manager_->WindowHandle()};
  for (size_t i = 0; i < std::size(targets); ++i) {
    SendMessageA(targets[i], WM_APPCOMMAND, reinterpret_cast<WPARAM>(targets[i]), next);
    // Starting from index 2, the three targets must give 0, 1 and 2. DefWindowProc hands
    // WM_APPCOMMAND on to the parent window, so a command handled at both the button and its
    // parent would show here as a step of two.
    EXPECT_EQ((first + static_cast<int>(i) + 1) % 3, playback->CurrentIndex()) << "target " << i;
  }
}

TEST_F(InterfaceRebuildTest, SkinsChosenSinceTheStartAreBuiltWithTheStoredTint) {
  WriteSetting(settings::kTintR, 50);
  WriteSetting(settings::kSkin[2], "STAGE");
  ASSERT_TRUE(form_->RebuildInterface());
  ASSERT_NE(nullptr, Ui().MainWindow());
  EXPECT_NE(nullptr, Ui().SlotWindow(1));
  ASSERT_NE(nullptr, Ui().SlotWindow(2));
  EXPECT_EQ(50, Ui().TintRed());
  wintest::PumpMessages(300ms);
  const HWND stage = Ui().SlotWindow(2)->window();
  RECT area{};
  GetClientRect(stage, &area);
  const uint32_t pixel = wintest::CaptureClient(stage).At(area.right / 2, area.bottom / 2);
  // Red lies in bits 16 to 23. White's 255 at a tint of 50 percent is 127.5, and the tolerance of
  // 2 absorbs rounding. Green and blue, in the low 16 bits, must stay at 255 each.
  EXPECT_NEAR(127, static_cast<int>(pixel >> 16), 2) << std::hex << pixel;
  EXPECT_EQ(0xFFFFu, pixel & 0xFFFF);
}

// Apply pressed in the program's own Configuration window.
TEST_F(InterfaceRebuildTest, ApplyInTheConfigurationWindowRebuildsWithEverySlot) {
  std::unique_ptr<ConfigurationPart> configuration = parts_.make_configuration(*form_);
  // Called by hand, as SetUp had already built the interface before this window existed.
  configuration->InterfaceBuilt();
  WriteSetting(settings::kSkin[2], "STAGE");
  UserInterface* before = form_->Interface();
  // The message a click on the button would send. SendMessage returns after it has been handled,
  // so the new interface can be checked at once.
  SendMessageA(configuration->WindowHandle(), WM_COMMAND,
               MAKEWPARAM(config::TFormConfiguration::kIdBApplySkin, BN_CLICKED), 0);
  EXPECT_NE(before, form_->Interface());
  EXPECT_NE(nullptr, Ui().SlotWindow(1));
  // The stored value is printed on failure, to tell a changed setting from a skin that was not
  // built.
  EXPECT_NE(nullptr, Ui().SlotWindow(2)) << ReadSetting(settings::kSkin[2]);
  EXPECT_FALSE(form_->Playback()->IsPlaying());
}

TEST_F(InterfaceRebuildTest, TwentyRebuildsLeaveNothingBehind) {
  form_->Playback()->PlayEntry(0);
  // One rebuild comes before the baseline, so that anything allocated once and then kept is not
  // counted as growth.
  ASSERT_TRUE(form_->RebuildInterface());
  wintest::PumpMessages(300ms);
  const resources::Counts first = resources::CountsOf(GetCurrentProcess());
  for (int i = 0; i < 20; ++i) {
    // Playing again makes each round tear down a running song, not an idle engine.
    form_->Playback()->Play();
    ASSERT_TRUE(form_->RebuildInterface()) << i;
    wintest::PumpPendingMessages();
  }
  wintest::PumpMessages(300ms);
  const resources::Counts after = resources::CountsOf(GetCurrentProcess());
  // Exact equality is meant: a single handle lost per rebuild would show as 20 more.
  EXPECT_EQ(first.handles, after.handles) << resources::Describe(first) << " / " << resources::Describe(after);
  EXPECT_EQ(first.threads, after.threads) << resources::Describe(first) << " / " << resources::Describe(after);
  EXPECT_EQ(first.gdi, after.gdi) << resources::Describe(first) << " / " << resources::Describe(after);
  EXPECT_EQ(first.user, after.user) << resources::Describe(first) << " / " << resources::Describe(after);
  EXPECT_NE(nullptr, Ui().MainWindow());
}

}  // namespace
}  // namespace melodeck::shell
