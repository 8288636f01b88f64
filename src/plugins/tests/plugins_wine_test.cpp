// Loads DEFAULT.SA and SCOPELET.SA from the program directory as the player
// does, drives them on real windows and reads the windows' pixels back to
// compare them with what the portable drawing code produces for the same calls.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "plugins/default/default_core.h"
#include "plugins/sa_plugin.h"
#include "plugins/scopelet/scopelet_core.h"

namespace {

// Gives the full path with backslashes only, since LoadLibrary expects them in a path and the
// configured directory may use forward slashes.
std::string ProgramFile(const char* name) {
  std::string path = std::string(MELODECK_PROGRAM_DIR) + "\\" + name;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

template <class Proc>
Proc Resolve(HMODULE module, const char* name) {
  // The detour through void* keeps compilers from warning about a cast between unlike function
  // types. A missing export stays null and is caught by Complete.
  return reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// One loaded plug-in library with its four exports; unloaded at the end, so
// every test starts with fresh module data.
struct Plugin {
  HMODULE module = nullptr;
  SA_InitializeProc initialize = nullptr;
  SA_TerminateProc terminate = nullptr;
  SA_ConfigureProc configure = nullptr;
  SA_ProcessProc process = nullptr;

  explicit Plugin(const char* file) {
    module = LoadLibraryA(ProgramFile(file).c_str());
    if (module == nullptr) return;
    initialize = Resolve<SA_InitializeProc>(module, SA_INITIALIZE_NAME);
    terminate = Resolve<SA_TerminateProc>(module, SA_TERMINATE_NAME);
    configure = Resolve<SA_ConfigureProc>(module, SA_CONFIGURE_NAME);
    process = Resolve<SA_ProcessProc>(module, SA_PROCESS_NAME);
  }
  ~Plugin() {
    if (module != nullptr) FreeLibrary(module);
  }
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;
  bool Complete() const { return initialize && terminate && configure && process; }
  void Feed(int index, const std::vector<int16_t>& block) {
    // The count is in values, not stereo frames, so a block of 2048 stands for 1024 frames.
    process(index, reinterpret_cast<const short*>(block.data()), static_cast<int>(block.size()), 44100, 2);
  }
};

// Magenta is neither pen nor brush in these tests, so an undrawn area shows.
constexpr COLORREF kBackground = RGB(255, 0, 255);

LRESULT CALLBACK TestWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return DefWindowProcA(hwnd, msg, wp, lp);
}

void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

// A borderless window whose client area is exactly w x h, painted magenta.
class TestWindow {
 public:
  TestWindow(int x, int y, int w, int h) : width_(w), height_(h) {
    // A function static, so the class is registered once and every window shares it and its brush.
    static ATOM atom = [] {
      WNDCLASSA wc{};
      wc.lpfnWndProc = TestWindowProc;
      wc.hInstance = GetModuleHandleA(nullptr);
      wc.hbrBackground = CreateSolidBrush(kBackground);
      wc.lpszClassName = "MelodeckWaveTest";
      return RegisterClassA(&wc);
    }();
    // A popup without a border has a client area as large as the window. Topmost keeps ordinary
    // windows from covering the pixels that Read copies from the screen. The class is named by its
    // atom, passed in place of a string pointer.
    hwnd_ = CreateWindowExA(WS_EX_TOPMOST, reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(atom)), "wave",
                            WS_POPUP | WS_VISIBLE, x, y, w, h, nullptr, nullptr, GetModuleHandleA(nullptr),
                            nullptr);
    // Paints the background at once, so that a Read before the first frame finds it.
    UpdateWindow(hwnd_);
    Pump();
  }
  ~TestWindow() {
    if (hwnd_ != nullptr) DestroyWindow(hwnd_);
    Pump();
  }
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  HWND hwnd() const { return hwnd_; }
  int width() const { return width_; }
  int height() const { return height_; }

  // The client area as 0x00BBGGRR values, top row first.
  std::vector<uint32_t> Read() const { return ReadThrough(hwnd_, nullptr); }

  // A bitmap's contents the same way, through a memory device context.
  std::vector<uint32_t> ReadBitmap(HBITMAP bitmap) const { return ReadThrough(nullptr, bitmap); }

 private:
  // Copies the window's client area, or a bitmap when source is null, into a 32-bit section of its
  // own and converts the colours from there. A bitmap is taken to be as large as the window.
  std::vector<uint32_t> ReadThrough(HWND source, HBITMAP bitmap) const {
    std::vector<uint32_t> out(static_cast<size_t>(width_) * height_);
    HDC screen = GetDC(hwnd_);
    HDC from = screen;
    HDC bitmapDc = nullptr;
    HGDIOBJ oldFrom = nullptr;
    if (source == nullptr) {
      bitmapDc = CreateCompatibleDC(screen);
      // A bitmap can be selected into one device context at a time, so this works only because
      // SA_Process puts the old bitmap back before it returns.
      oldFrom = SelectObject(bitmapDc, bitmap);
      from = bitmapDc;
    }
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width_;
    // A negative height puts the top row first, the order that RasterCanvas and Screen use.
    bi.bmiHeader.biHeight = -height_;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dibDc = CreateCompatibleDC(screen);
    HGDIOBJ oldDib = SelectObject(dibDc, dib);
    BitBlt(dibDc, 0, 0, width_, height_, from, 0, 0, SRCCOPY);
    // GDI may hold drawing calls back in a batch; the memory of the section can be relied on for
    // reading only after this.
    GdiFlush();
    const auto* px = static_cast<const uint32_t*>(bits);
    for (size_t i = 0; i < out.size(); ++i) {
      const uint32_t v = px[i];  // 0x00RRGGBB in a DIB
      // Exchanges red and blue and drops the top byte: 0x00FAF00A becomes 0x000AF0FA, which is
      // RGB(250, 240, 10).
      out[i] = ((v >> 16) & 0xFF) | (v & 0xFF00) | ((v & 0xFF) << 16);
    }
    // The section has to leave the device context first, as DeleteObject fails on a bitmap that is
    // still selected.
    SelectObject(dibDc, oldDib);
    DeleteDC(dibDc);
    DeleteObject(dib);
    if (bitmapDc != nullptr) {
      SelectObject(bitmapDc, oldFrom);
      DeleteDC(bitmapDc);
    }
    ReleaseDC(hwnd_, screen);
    return out;
  }

  HWND hwnd_ = nullptr;
  int width_;
  int height_;
};

// Describes how two pictures differ, or returns "" when they are equal.
std::string Compare(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want, int width) {
  if (got.size() != want.size()) return "sizes differ";
  std::ostringstream s;
  int differing = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    if (got[i] == want[i]) continue;
    if (differing++ < 5) {
      s << " (" << i % width << "," << i / width << "): got " << std::hex << got[i] << " want " << want[i]
        << std::dec;
    }
  }
  if (differing == 0) return "";
  return std::to_string(differing) + " pixels differ:" + s.str();
}

std::vector<int16_t> Sine(int count, double cycles, double amplitude, double phase = 0) {
  std::vector<int16_t> block(count);
  for (int i = 0; i < count; ++i) {
    // i / 2 gives both values of a stereo pair the same time, so left and right are equal; value
    // 1024 of 2048 lies at 512 / 1024 = 0.5. The count must be at least 2, and the amplitude must
    // fit in 16 bits.
    const double t = static_cast<double>(i / 2) / (count / 2);
    block[i] = static_cast<int16_t>(amplitude * std::sin(2 * 3.14159265358979 * cycles * t + phase));
  }
  return block;
}

std::vector<int16_t> Constant(int count, int16_t value) { return std::vector<int16_t>(count, value); }

// ---------------------------------------------------------------- DEFAULT

constexpr COLORREF kDefaultPen = RGB(250, 240, 10);
// Red, green and blue differ in both colours, so an exchange of components in the library would
// show up.
constexpr COLORREF kDefaultBrush = RGB(10, 40, 90);

// What the DEFAULT library should hold for one instance.
struct DefaultModel {
  int width, height;
  std::vector<uint8_t> bytes;
  int mode = 0;
  DefaultModel(int w, int h)
      : width(w), height(h), bytes(static_cast<size_t>(melodeck::sa_default::RowStride(w)) * h) {}
  // Works on the bytes left by the previous frame, as some modes fade or move the old picture; the
  // model therefore has to be given the same blocks in the same order as the library. The bouncers
  // come from the caller because instances share them.
  void Draw(const std::vector<int16_t>& block, melodeck::sa_default::Bouncers& b) {
    const melodeck::sa_default::Image im{bytes.data(), width, height};
    melodeck::sa_default::DrawFrame(im, mode, kDefaultPen, kDefaultBrush, b, block.data(),
                                    static_cast<int>(block.size()));
  }
  // As the window shows it: top row first.
  std::vector<uint32_t> Screen() const {
    std::vector<uint32_t> out;
    const int stride = melodeck::sa_default::RowStride(width);
    for (int y = 0; y < height; ++y) {
      // Row 0 of the image is at the bottom, so screen row y comes from row height - 1 - y.
      const uint8_t* row = bytes.data() + static_cast<size_t>(height - 1 - y) * stride;
      for (int x = 0; x < width; ++x) out.push_back(RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]));
    }
    return out;
  }
};

TEST(PluginsDefaultDll, DrawsEveryModeOnTheWindowAsTheImageRulesSay) {
  Plugin sa("DEFAULT.SA");
  ASSERT_NE(sa.module, nullptr) << GetLastError();
  ASSERT_TRUE(sa.Complete());
  TestWindow win(10, 10, 64, 32);
  // DEFAULT must return a non-zero value here, while Scopelet's SA_Initialize returns 0.
  ASSERT_NE(sa.initialize(0, win.hwnd(), kDefaultPen, kDefaultBrush, nullptr), 0);
  DefaultModel model(64, 32);
  auto bouncers = melodeck::sa_default::Bouncers::Initial();

  const std::vector<uint32_t> idle = win.Read();
  ASSERT_EQ(idle[0], kBackground);
  sa.Feed(0, Sine(2048, 3, 30000));
  EXPECT_EQ(Compare(win.Read(), idle, 64), "") << "mode 0 draws nothing";

  const std::vector<int16_t> blocks[] = {Sine(2048, 3, 30000), Constant(1152, 0), Constant(2048, 32767),
                                         Sine(2048, 1.5, 20000, 1.0), Sine(4096, 7, 32000)};
  for (int mode = 1; mode <= 5; ++mode) {
    sa.configure(mode % 2 == 0 ? 7 : -1);  // out-of-range indexes act on instance 0
    model.mode = mode;
    for (const auto& block : blocks) {
      sa.Feed(0, block);
      model.Draw(block, bouncers);
      ASSERT_EQ(Compare(win.Read(), model.Screen(), 64), "") << "mode " << mode;
    }
  }
  // A block too short for the columns leaves the last frame.
  const std::vector<uint32_t> last = win.Read();
  sa.Feed(0, Constant(63, 1000));
  EXPECT_EQ(Compare(win.Read(), last, 64), "");

  sa.configure(0);  // sixth click: off
  sa.Feed(0, Constant(2048, -20000));
  EXPECT_EQ(Compare(win.Read(), last, 64), "") << "off again";
  EXPECT_EQ(sa.terminate(0), 0);
}

TEST(PluginsDefaultDll, InstancesShareTheBouncersAndReinitialisingStartsOff) {
  Plugin sa("DEFAULT.SA");
  ASSERT_TRUE(sa.Complete());
  TestWindow a(10, 60, 40, 16);
  TestWindow b(60, 60, 40, 16);
  sa.initialize(0, a.hwnd(), kDefaultPen, kDefaultBrush, nullptr);
  sa.initialize(1, b.hwnd(), kDefaultPen, kDefaultBrush, nullptr);
  DefaultModel ma(40, 16);
  DefaultModel mb(40, 16);
  auto bouncers = melodeck::sa_default::Bouncers::Initial();
  for (int i = 0; i < 4; ++i) {
    sa.configure(0);
    sa.configure(1);
  }
  ma.mode = mb.mode = 4;
  for (int frame = 0; frame < 3; ++frame) {
    const auto block = Sine(1152, 2 + frame, 25000);
    // The library has one set of bouncers for both windows, so the model draws in the order in
    // which the blocks are fed: index 0, then index 1.
    sa.Feed(0, block);
    ma.Draw(block, bouncers);
    sa.Feed(1, block);
    mb.Draw(block, bouncers);
    ASSERT_EQ(Compare(a.Read(), ma.Screen(), 40), "") << "frame " << frame;
    ASSERT_EQ(Compare(b.Read(), mb.Screen(), 40), "") << "frame " << frame;
  }
  // A new display taking index 1 starts in mode 0 with a black image.
  TestWindow c(110, 60, 20, 8);
  sa.initialize(1, c.hwnd(), kDefaultPen, kDefaultBrush, nullptr);
  const auto idle = c.Read();
  sa.Feed(1, Constant(512, 0));
  EXPECT_EQ(Compare(c.Read(), idle, 20), "");
  sa.configure(1);
  sa.configure(1);
  sa.Feed(1, Constant(512, 0));
  DefaultModel mc(20, 8);
  mc.mode = 2;
  // The model continues with the bouncers as the earlier frames left them, not with a fresh set.
  auto after = bouncers;
  mc.Draw(Constant(512, 0), after);
  EXPECT_EQ(Compare(c.Read(), mc.Screen(), 20), "");
  sa.terminate(0);
  sa.terminate(1);
}

TEST(PluginsDefaultDll, EmptyAndOddWindowsAreHarmless) {
  Plugin sa("DEFAULT.SA");
  ASSERT_TRUE(sa.Complete());
  TestWindow flat(10, 100, 30, 1);
  sa.initialize(2, flat.hwnd(), kDefaultPen, kDefaultBrush, nullptr);
  // Six clicks pass through all five modes and end at off. Nothing is compared; the calls just
  // have to return without a crash.
  for (int i = 0; i < 6; ++i) {
    sa.configure(2);
    sa.Feed(2, Constant(4, 100));
  }
  sa.initialize(3, nullptr, kDefaultPen, kDefaultBrush, nullptr);
  sa.configure(3);
  sa.Feed(3, Constant(100, 100));
  sa.terminate(2);
  sa.terminate(3);
  sa.terminate(3);
}

// ---------------------------------------------------------------- Scopelet

constexpr COLORREF kScopePen = RGB(255, 255, 255);
// White over black turns the grades of mode 4 into greys, for example 0.95 * 255 = 242.25, stored
// as 242.
constexpr COLORREF kScopeBrush = RGB(0, 0, 0);

struct ScopeletModel {
  melodeck::scopelet::Shared shared;
  melodeck::scopelet::RasterCanvas canvas;
  int mode = 0;
  ScopeletModel(int w, int h) : canvas(w, h) {}
  // Only the slot of index is used for the last position, while the fade belongs to the whole
  // library, just as SA_Process passes them.
  void Draw(int index, const std::vector<int16_t>& block) {
    const melodeck::scopelet::Frame f{mode, canvas.width(), canvas.height(), kScopePen, kScopeBrush};
    melodeck::scopelet::DrawFrame(f, block.data(), static_cast<int>(block.size()), shared.fade,
                                  shared.lastPosition[index], canvas);
  }
};

TEST(PluginsScopeletDll, DrawsEveryModeOnTheWindowAsTheFigureRulesSay) {
  Plugin sa("SCOPELET.SA");
  ASSERT_NE(sa.module, nullptr) << GetLastError();
  ASSERT_TRUE(sa.Complete());
  TestWindow win(10, 130, 64, 32);
  sa.initialize(4, win.hwnd(), kScopePen, kScopeBrush, nullptr);  // index 4 means 0
  ScopeletModel model(64, 32);

  const auto idle = win.Read();
  sa.Feed(0, Sine(2048, 3, 30000));
  EXPECT_EQ(Compare(win.Read(), idle, 64), "") << "mode 0 draws nothing";

  const std::vector<int16_t> blocks[] = {Constant(1152, 0), Sine(2048, 2, 30000), Sine(2048, 1, 12000, 2.0),
                                         Constant(2048, 32767)};
  // The last position carries from one mode to the next, so the first line of mode 2 starts where
  // the last frame of mode 1 ended; the model agrees because it has seen the same frames.
  for (int mode = 1; mode <= 8; ++mode) {
    sa.configure(-1);
    model.mode = mode;
    for (const auto& block : blocks) {
      sa.Feed(0, block);
      model.Draw(0, block);
      ASSERT_EQ(Compare(win.Read(), model.canvas.pixels(), 64), "") << "mode " << mode;
    }
  }
  sa.configure(0);  // ninth click: off
  const auto last = win.Read();
  sa.Feed(0, Sine(2048, 5, 30000));
  EXPECT_EQ(Compare(win.Read(), last, 64), "");
  sa.terminate(0);
}

TEST(PluginsScopeletDll, DrawsIntoTheHostBitmapAndLeavesIt) {
  Plugin sa("SCOPELET.SA");
  ASSERT_TRUE(sa.Complete());
  TestWindow win(10, 180, 48, 24);
  HDC dc = GetDC(win.hwnd());
  HBITMAP skin = CreateCompatibleBitmap(dc, 48, 24);
  ReleaseDC(win.hwnd(), dc);
  ASSERT_NE(skin, nullptr);

  // With a bitmap given, SA_Initialize makes none of its own, so the drawing goes into skin and
  // Release leaves it alone.
  sa.initialize(2, win.hwnd(), kScopePen, kScopeBrush, skin);
  ScopeletModel model(48, 24);
  model.mode = 4;
  for (int i = 0; i < 4; ++i) sa.configure(2);
  for (int frame = 0; frame < 3; ++frame) {
    const auto block = Sine(1152, 1 + frame, 20000);
    sa.Feed(2, block);
    model.Draw(2, block);
  }
  EXPECT_EQ(Compare(win.Read(), model.canvas.pixels(), 48), "");
  for (int i = 0; i < 5; ++i) sa.configure(2);  // off
  EXPECT_EQ(Compare(win.ReadBitmap(skin), model.canvas.pixels(), 48), "") << "the last frame stays in the bitmap";
  sa.terminate(2);
  // The host's bitmap is still the host's: it can be selected and deleted.
  EXPECT_EQ(Compare(win.ReadBitmap(skin), model.canvas.pixels(), 48), "");
  EXPECT_TRUE(DeleteObject(skin));
}

TEST(PluginsScopeletDll, FadeFactorAndLastPositionsAreSharedAsModuleData) {
  Plugin sa("SCOPELET.SA");
  ASSERT_TRUE(sa.Complete());
  TestWindow a(10, 220, 40, 16);
  TestWindow b(60, 220, 40, 16);
  sa.initialize(0, a.hwnd(), kScopePen, kScopeBrush, nullptr);
  sa.initialize(1, b.hwnd(), kScopePen, kScopeBrush, nullptr);
  ScopeletModel ma(40, 16);
  ScopeletModel mb(40, 16);
  for (int i = 0; i < 4; ++i) {
    sa.configure(0);
    sa.configure(1);
  }
  ma.mode = mb.mode = 4;
  for (int frame = 0; frame < 3; ++frame) {
    // At 16 rows the scale is 4096, so the values 0, 3000 and 6000 give offsets 0, 0 and 1: the
    // trace lies at row 8 twice and then at row 9.
    const auto block = Constant(640, static_cast<int16_t>(frame * 3000));
    sa.Feed(0, block);
    ma.Draw(0, block);
    // Copying the state over and back makes the two models act as one library: index 0 takes the
    // grade 1.0 in the first frame, index 1 takes 0.95, and index 0 goes on from there.
    mb.shared = ma.shared;  // one fade factor for both instances
    sa.Feed(1, block);
    mb.Draw(1, block);
    ma.shared = mb.shared;
    ASSERT_EQ(Compare(a.Read(), ma.canvas.pixels(), 40), "") << frame;
    ASSERT_EQ(Compare(b.Read(), mb.canvas.pixels(), 40), "") << frame;
  }
  // Re-initialising index 0 keeps its last position: mode 2 starts from it.
  sa.initialize(0, a.hwnd(), kScopePen, kScopeBrush, nullptr);
  // Initialising cleared the mode, so two clicks give mode 2. Its line starts at row 9, left by
  // the last frame.
  sa.configure(0);
  sa.configure(0);
  ma.mode = 2;
  ma.Draw(0, Sine(640, 1, 20000));
  sa.Feed(0, Sine(640, 1, 20000));
  EXPECT_EQ(Compare(a.Read(), ma.canvas.pixels(), 40), "");
  sa.terminate(0);
  sa.terminate(1);
}

}  // namespace
