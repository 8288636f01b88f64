// The player's shell with recording stand-ins for the Music Manager and the
// playback control: each call they receive is appended to probe.log beside the
// program, so a test can see how a running copy reacted.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>

#include "core/user_interface.h"
#include "forms/program_files.h"
#include "shell/command_line.h"
#include "shell/main_form.h"
#include "shell/startup.h"

namespace {

using namespace melodeck;
using namespace melodeck::shell;

void Record(const std::string& line) {
  if (FILE* file = std::fopen((forms::ProgramDirectory() + "probe.log").c_str(), "ab")) {
    std::fprintf(file, "%s\n", line.c_str());
    std::fclose(file);
  }
}

class RecordingMusicManager : public MusicManagerPart {
 public:
  RecordingMusicManager(MainForm& main_form, const std::string& command_line) {
    // As the Music Manager does: a command line goes to the main form instead
    // of the previous run's playlist.
    if (!command_line.empty()) {
      SetWindowTextA(main_form.Handle(), command_line.c_str());
      PostMessageA(main_form.Handle(), kCommandLineMessage, kCommandLineParam, kCommandLineParam);
    }
  }
  int PlaylistCount() const override { return count_; }
  void RemoveAll() override {
    count_ = 0;
    Record("RemoveAll");
  }
  void AddFile(const std::string& path) override {
    ++count_;
    Record("AddFile " + path);
  }
  void LoadPlaylistFile(const std::string& path) override {
    count_ += 2;
    Record("LoadPlaylistFile " + path);
  }
  void RefreshStatus() override { Record("RefreshStatus"); }

 private:
  int count_ = 0;
};

class RecordingPlayback : public PlaybackHost {
 public:
  explicit RecordingPlayback(UserInterface& ui) : ui_(ui) {}
  bool IsPlaying() const override { return false; }
  int32_t EngineState() const override { return ui_.Engine().State(); }
  void RefreshLyricViews(int, bool) override {}
  void UpdatePosition() override {}
  void ApplyEndOfSongRule() override { Record("EndOfSong"); }
  void ApplyStartPosition() override { Record("StartPosition"); }
  void PlayEntry(int index) override { Record("PlayEntry " + std::to_string(index)); }
  void Play() override { Record("Play"); }
  void Stop() override { Record("Stop"); }
  void NextSong() override { Record("NextSong"); }
  void PrevSong() override { Record("PrevSong"); }
  const tagMusicInformation& CurrentSong() const override { return song_; }
  int CurrentIndex() const override { return 0; }
  void SetCurrentSong(const tagMusicInformation&, int) override {}
  void ReloadCurrentSong() override {}

 private:
  UserInterface& ui_;
  tagMusicInformation song_;
};

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  ShellParts parts;
  parts.make_music_manager = [](MainForm& form, const std::string& line) {
    return std::make_unique<RecordingMusicManager>(form, line);
  };
  parts.make_playback = [](UserInterface& ui) { return std::make_unique<RecordingPlayback>(ui); };
  return RunPlayer(CommandLineTail(GetCommandLineA()), parts);
}
