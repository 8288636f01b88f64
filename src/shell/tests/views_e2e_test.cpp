// MELODECK.EXE with the real engine on a small skin of its own (a playlist
// view, a lyric view and an equalizer), driven with real mouse input; what it
// plays is read back from the session's audio capture.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/decode/wav_writer.h"
#include "shell/tests/player_fixture.h"
#include "testing/wintest.h"

namespace melodeck {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979;

// Band k of the engine's equalizer is centred at 20 Hz x 1000^((k + 0.5) / 16).
double BandCentre(int band) { return 20.0 * std::pow(1000.0, (band + 0.5) / 16.0); }

// A stereo WAV of the tones tones(t) sound at each time t (seconds).
void WriteTones(const std::string& path, double seconds, const std::function<std::vector<double>(double)>& tones) {
  const auto frames = static_cast<uint32_t>(kRate * seconds);
  std::vector<int16_t> samples(static_cast<size_t>(frames) * 2);
  std::vector<double> phase;
  for (uint32_t i = 0; i < frames; ++i) {
    const std::vector<double> now = tones(static_cast<double>(i) / kRate);
    phase.resize(now.size(), 0.0);
    double v = 0;
    for (size_t k = 0; k < now.size(); ++k) {
      phase[k] += 2 * kPi * now[k] / kRate;
      v += std::sin(phase[k]);
    }
    const auto s = static_cast<int16_t>(6000 * v);
    samples[2 * i] = samples[2 * i + 1] = s;
  }
  decode::WriteWavFile(path, kRate, 2, samples);
}

// The lyric song steps its tone every 6 s: 300 Hz, 400 Hz, ... 1200 Hz.
constexpr double kStepSeconds = 6.0;
double StepTone(double t) { return 300.0 + 100.0 * std::floor(t / kStepSeconds); }

// Frequency by zero crossings over the left channel of frames [from, from + count).
double ZeroCrossingFrequency(const std::vector<int16_t>& samples, size_t from, size_t count) {
  int crossings = 0;
  for (size_t i = from + 1; i < from + count && 2 * i < samples.size(); ++i) {
    crossings += (samples[2 * (i - 1)] < 0) != (samples[2 * i] < 0);
  }
  return crossings / 2.0 / (static_cast<double>(count) / kRate);
}

// The amplitude of one frequency in frames [from, from + count) (Goertzel).
double Amplitude(const std::vector<int16_t>& samples, size_t from, size_t count, double frequency) {
  const double w = 2 * kPi * frequency / kRate;
  const double c = 2 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (size_t i = from; i < from + count && 2 * i < samples.size(); ++i) {
    const double s0 = samples[2 * i] + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return std::sqrt(s1 * s1 + s2 * s2 - c * s1 * s2) / static_cast<double>(count);
}

// Where the lyric view starts its text, and how wide its font draws a text.
constexpr int kLyricMargin = 3;
int TextWidth(const std::string& text, int font_size) {
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = CreateFontA(font_size, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Tahoma");
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  return size.cx;
}

constexpr const char* kSkin = R"(// The views on one window
OBJECT MAIN = WINDOW { LEFT = 40 ; TOP = 40 ; WIDTH = 420 ; HEIGHT = 330 ; TYPE = CANMOVE ;
  BRUSH_COLOR = 24 , 28 , 40 ; PEN_COLOR = 90 , 110 , 150 ;
  OBJECT LIST = PLAYLIST { LEFT = 10 ; TOP = 10 ; WIDTH = 400 ; HEIGHT = 64 ; ROW_HEIGHT = 16 ;
    FONT_NAME = Tahoma ; FONT_SIZE = 13 ; FONT_COLOR = 200 , 210 , 230 ; COLOR_ACTIVE = 255 , 200 , 60 ;
    BRUSH_COLOR = 16 , 20 , 30 ; PEN_COLOR = 70 , 90 , 130 ; COLOR_SELECTED = 50 , 70 , 120 ; }
  OBJECT WORDS = LYRIC { LEFT = 10 ; TOP = 84 ; WIDTH = 400 ; HEIGHT = 130 ; ROW_HEIGHT = 18 ;
    FONT_NAME = Tahoma ; FONT_SIZE = 14 ; FONT_COLOR = 170 , 180 , 200 ; HIGHLIGHT_COLOR = 120 , 230 , 255 ;
    BRUSH_COLOR = 16 , 20 , 30 ; PEN_COLOR = 70 , 90 , 130 ; }
  OBJECT EQ = EQUALIZER { LEFT = 10 ; TOP = 224 ; WIDTH = 320 ; HEIGHT = 96 ;
    BRUSH_COLOR = 16 , 20 , 30 ; PEN_COLOR = 70 , 90 , 130 ;
    COLOR_MAXIMUM = 120 , 230 , 255 ; COLOR_MINIMUM = 40 , 60 , 110 ; COLOR_PREAMP = 255 , 200 , 60 ; }
  OBJECT EQON = BUTTON { FUNCTION = EQSTATE ; TYPE = LABEL | DOUBLESTATEBUTTON ; STATE = DOWN ;
    LEFT = 340 ; TOP = 224 ; WIDTH = 70 ; HEIGHT = 24 ; FONT_NAME = Tahoma ; FONT_SIZE = 13 ;
    FONT_COLOR = 16 , 20 , 30 ; TEXT_DEFAULT = EQ ; TEXT_ACTION = EQ ;
    COLOR_DEFAULT = 90 , 110 , 150 ; COLOR_ACTION = 120 , 230 , 255 ; }
  OBJECT STOPBUTTON = BUTTON { FUNCTION = STOP ; TYPE = LABEL ; LEFT = 340 ; TOP = 256 ; WIDTH = 70 ; HEIGHT = 24 ;
    FONT_NAME = Tahoma ; FONT_SIZE = 13 ; FONT_COLOR = 16 , 20 , 30 ; TEXT_DEFAULT = Stop ;
    COLOR_DEFAULT = 90 , 110 , 150 ; }
}
)";

class ViewsE2eTest : public e2e::PlayerFixture {
 protected:
  void SetUp() override {
    InstallToScratch("views_e2e", {.plugin = false, .delivered_skins = false});
    fs::create_directories(dir_ + "/SKIN/DEFAULT");
    std::ofstream(dir_ + "/SKIN/DEFAULT/UI.TXT", std::ios::binary) << kSkin;
  }

  void Shot(HWND window, const std::string& name) {
    wintest::PumpMessages(300ms);
    const std::string path = wintest::ScratchDirectory("views_e2e_artifacts_" + name) + "/" + name + ".bmp";
    EXPECT_TRUE(wintest::SaveBitmap(wintest::CaptureScreen(window), path)) << path;
  }
};

using e2e::CaptureFrames;

TEST_F(ViewsE2eTest, RowsPlayOnDoubleClickLyricWordsSeekAndARaisedBandIsHeard) {
  WriteTones(dir_ + "/steps.wav", 60.0, [](double t) { return std::vector<double>{StepTone(t)}; });
  std::ofstream(dir_ + "/steps.lrc", std::ios::binary)
      << "[ti:Steps]\r\n[ar:Tone Choir]\r\n[00:00.00]Low tones begin\r\n[00:12.00]Then <00:48.00>jump ahead\r\n"
         "[00:54.00]Last step\r\n";
  const double low = BandCentre(4);
  const double high = BandCentre(10);
  WriteTones(dir_ + "/pair.wav", 3.0, [&](double) { return std::vector<double>{low, high}; });
  WriteTones(dir_ + "/high.wav", 1.0, [](double) { return std::vector<double>{2000.0}; });
  WriteHistory({"steps.wav", "pair.wav", "high.wav"});

  std::string command = SongPath("MELODECK.EXE");
  command.insert(command.begin(), '"');
  command.push_back('"');
  wintest::RunningProgram player(command);
  ASSERT_TRUE(player.Started());
  const DWORD pid = player.ProcessId();
  HWND list = nullptr;
  ASSERT_TRUE(wintest::WaitUntil(
      [&] {
        list = FindSkinObject(pid, "LIST");
        return list && IsWindowVisible(list);
      },
      30s));
  HWND main = GetAncestor(list, GA_ROOT);
  HWND words = FindSkinObject(pid, "WORDS");
  HWND eq = FindSkinObject(pid, "EQ");
  ASSERT_TRUE(words && eq);
  Shot(main, "views_idle");

  // A double click on the third row plays that song.
  wintest::ClearCapture();
  wintest::DoubleClickInWindow(list, {60, 2 * 16 + 8});
  std::vector<int16_t> heard = CaptureFrames(kRate * 6 / 10, 20s);
  EXPECT_NEAR(ZeroCrossingFrequency(heard, kRate / 10, kRate / 2), 2000.0, 100.0);

  // The stepping song with its lyric: a click on the word "jump" seeks to its
  // code (48 s), not to its line's (12 s).
  wintest::ClearCapture();
  wintest::DoubleClickInWindow(list, {60, 8});
  CaptureFrames(kRate / 2, 20s);
  Shot(main, "views_lyric");
  const size_t before = wintest::ReadCapturedSamples().size() / 2;
  const int font = 14;
  const int row = 18;
  wintest::ClickInWindow(words, {kLyricMargin + TextWidth("Then ju", font), 3 * font + row + row / 2});
  heard = CaptureFrames(before + kRate * 3, 30s);
  bool jumped = false;
  for (size_t at = before; at + kRate / 5 <= before + kRate * 3; at += kRate / 10) {
    if (std::abs(ZeroCrossingFrequency(heard, at, kRate / 5) - StepTone(49.0)) < 30.0) jumped = true;
  }
  EXPECT_TRUE(jumped) << "the tone of 48 s follows the click";
  Shot(main, "views_lyric_seek");
  EXPECT_LT(ZeroCrossingFrequency(heard, before > kRate / 5 ? before - kRate / 5 : 0, kRate / 5), StepTone(30.0))
      << "before the click the song was near its start";
  wintest::ClickInWindow(FindSkinObject(pid, "STOPBUTTON"), {10, 10});

  // The pair of tones, flat and then with band 10 raised to the top.
  auto ratio = [&] {
    wintest::ClearCapture();
    wintest::DoubleClickInWindow(list, {60, 16 + 8});
    const std::vector<int16_t> pair = CaptureFrames(kRate * 2, 20s);
    return Amplitude(pair, kRate, kRate / 2, high) / Amplitude(pair, kRate, kRate / 2, low);
  };
  const double flat = ratio();
  const int band_width = 320 / 16;
  wintest::DragInWindow(eq, {10 * band_width + band_width / 2, 60}, {10 * band_width + band_width / 2, 0}, 6);
  const double raised = ratio();
  EXPECT_NEAR(raised / flat, 1.5, 0.2) << "flat " << flat << ", raised " << raised;
  Shot(main, "views_equalizer");

  PostMessageA(wintest::FindTopWindow("TFormMain", "", pid), WM_CLOSE, 0, 0);
  wintest::ProgramResult result = player.Wait(20s);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(0u, result.exit_code);
  // The raised band is kept for the next start.
  DWORD type = 0;
  std::vector<uint8_t> stored;
  ASSERT_TRUE(wintest::ReadRegistryValue(HKEY_CURRENT_USER, "Software\\QVT\\MELODECK\\PL", "EQSET", &type,
                                         &stored));
  ASSERT_EQ(stored.size(), 272u);
  float band10 = 0;
  std::memcpy(&band10, stored.data() + 10 * 4, 4);
  EXPECT_FLOAT_EQ(band10, 1.5f);
}

}  // namespace
}  // namespace melodeck
