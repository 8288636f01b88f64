// What the Wine tests of the skin objects share: bitmap and script files, a
// host that records what the objects ask of it, and rendering into pixels.
#pragma once

#include <cstdint>
#include <fstream>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "settings/settings_store.h"
#include "skin/win32/skin_button.h"
#include "skin/win32/skin_host.h"
#include "skin/win32/skin_set.h"
#include "skin/win32/skin_window.h"

namespace melodeck::skin::skintest {

// Writes a 24-bit bottom-up bitmap file; colour(x, y) gives 0xRRGGBB with y
// counted from the top.
inline void WriteBitmap(const std::string& path, int width, int height, const std::function<uint32_t(int, int)>& colour) {
  // Each stored row is padded to a multiple of four bytes, as the format demands: a width of 5 has
  // 15 bytes of colour, and (15 + 3) & ~3 gives a stride of 16.
  const int stride = (width * 3 + 3) & ~3;
  const uint32_t image = static_cast<uint32_t>(stride * height);
  // 54 is the 14-byte file header plus the 40-byte info header. The zero fill also serves as row
  // padding and as the header fields not set below, such as compression, where 0 means plain
  // pixels.
  std::vector<uint8_t> file(54 + image, 0);
  // Header numbers are stored low byte first, byte by byte, so no alignment is needed at offsets
  // such as 2 or 10.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, static_cast<uint32_t>(file.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  put32(22, static_cast<uint32_t>(height));
  file[26] = 1;
  file[28] = 24;
  put32(34, image);
  for (int y = 0; y < height; ++y) {
    // The file begins with the bottom row, so with a height of 3 the row y = 0 lands third in the
    // pixel data.
    uint8_t* row = file.data() + 54 + static_cast<size_t>(height - 1 - y) * stride;
    for (int x = 0; x < width; ++x) {
      const uint32_t c = colour(x, y);
      // Pixels are stored blue, green, red, which is the order of 0xRRGGBB from its low byte up.
      row[x * 3] = static_cast<uint8_t>(c);
      row[x * 3 + 1] = static_cast<uint8_t>(c >> 8);
      row[x * 3 + 2] = static_cast<uint8_t>(c >> 16);
    }
  }
  // The temporary stream closes at the end of the statement, so the file is on disk before the
  // caller loads it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                              static_cast<std::streamsize>(file.size()));
}

inline void WriteText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

struct RunCommandRecord {
  std::string object;
  Command command;
  int state;
};

class TestHost : public SkinHost {
 public:
  TintPercent tint;
  std::vector<RunCommandRecord> commands;
  int quits = 0;

  TintPercent Tint() const override { return tint; }
  std::string InterfaceFontName() const override { return ""; }
  int InterfaceFontSize() const override { return -1; }
  // Settings go through the settings store in the player section, not into a field, so a test can
  // prepare or check them there.
  int ReadIntSetting(const std::string& name, int default_value) override {
    return melodeck::ReadIntSetting(settings::kSectionPlayer, name.c_str(), default_value, false);
  }
  std::string ReadTextSetting(const std::string& name, const std::string& default_value) override {
    return melodeck::ReadTextSetting(settings::kSectionPlayer, name.c_str(), default_value, false);
  }
  void WriteIntSetting(const std::string& name, int value) override {
    melodeck::WriteIntSetting(settings::kSectionPlayer, name.c_str(), value);
  }
  void WriteTextSetting(const std::string& name, const std::string& value) override {
    melodeck::WriteTextSetting(settings::kSectionPlayer, name.c_str(), value);
  }
  void ShowStartupText(const std::string& text) override { startup_texts.push_back(text); }
  std::vector<std::string> startup_texts;
  void RunCommand(SkinButton& button, Command command) override {
    // The button's state is taken at the moment of the command; later changes to the button don't
    // alter the record.
    commands.push_back({button.name(), command, button.command_state()});
  }
  void Quit() override { ++quits; }

  // Sliders and displays: a fake engine.
  std::string program_directory = std::string(MELODECK_PROGRAM_DIR) + "\\";
  int state = 0;                 // pvState
  float length = 240.0f;         // pvLength
  float volume = 100.0f, pan = 0.0f, speed = 100.0f;
  std::vector<std::pair<PlayerSetting, float>> settings_set;
  std::vector<float> seeks_followed;
  std::vector<std::string> plugin_failures;
  int song_info_shown = 0;
  int editor_opened = 0;
  int manager_opened = 0;
  std::optional<SongText> song;
  std::string ProgramDirectory() const override { return program_directory; }
  int EngineInt(PlayerVariable v) const override { return v == pvState ? state : 0; }
  float EngineFloat(PlayerVariable v) const override {
    switch (v) {
      case pvLength: return length;
      case pvVolume: return volume;
      case pvPan: return pan;
      case pvSpeed: return speed;
      default: return 0.0f;
    }
  }
  void SetEngineFloat(PlayerSetting s, float value) override {
    // Every call is recorded in order, but only volume, pan and speed are read back through
    // EngineFloat.
    settings_set.push_back({s, value});
    if (s == psVolume) volume = value;
    if (s == psPan) pan = value;
    if (s == psSpeed) speed = value;
  }
  // The pointer leads into this host's own optional, so it holds only until a test resets or
  // replaces the song.
  const SongText* CurrentSongText() const override { return song ? &*song : nullptr; }
  void ShowCurrentSongInfo() override { ++song_info_shown; }
  void FollowSeek(float seconds) override { seeks_followed.push_back(seconds); }
  int sound_levels_shown = 0;
  void ShowSoundLevels() override { ++sound_levels_shown; }
  void OpenSongEditor() override { ++editor_opened; }
  void OpenMusicManager() override { ++manager_opened; }
  void PluginFailure(const std::string& text) override { plugin_failures.push_back(text); }
  // The last value set for an engine setting; NaN when none.
  float LastSet(PlayerSetting s) const {
    // Searched from the back, so that the latest of several values for one setting wins.
    for (auto it = settings_set.rbegin(); it != settings_set.rend(); ++it) {
      if (it->first == s) return it->second;
    }
    // NaN equals nothing, not even itself, so comparing with a setting that was not set fails
    // whatever number is expected.
    return std::nanf("");
  }
};

// The object painted into a 32-bit top-down picture, read as 0xRRGGBB.
class Rendered {
 public:
  explicit Rendered(const SkinObject& object) : width_(object.rect().width), height_(object.rect().height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width_;
    // A negative height makes the rows run from the top down, which lets At index them without
    // turning y over.
    info.bmiHeader.biHeight = -height_;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    // The pixel memory belongs to the bitmap, so bits_ is valid just as long as bitmap_. Rows of
    // 32-bit pixels need no padding, hence the plain y * width_ in At.
    bitmap_.Reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    forms::UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
    {
      forms::SelectedObject selected(dc.Get(), bitmap_.Get());
      object.PaintContent(dc.Get());
      // GDI may hold drawing calls back in a batch; without the flush the memory could be read
      // before they are carried out.
      GdiFlush();
    }
    bits_ = static_cast<const uint32_t*>(bits);
  }
  // The top byte carries no colour and is masked off. The point must lie inside the object, as x
  // and y are not checked.
  uint32_t At(int x, int y) const { return bits_[y * width_ + x] & 0xFFFFFF; }

 private:
  int width_;
  int height_;
  forms::UniqueGdiObject bitmap_;
  const uint32_t* bits_ = nullptr;
};

}  // namespace melodeck::skin::skintest
