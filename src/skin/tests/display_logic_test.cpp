/*
 * Checks the calculations behind the time, text, info and wave displays without drawing or playing
 * anything. The time tests follow a value from seconds to digits to picture pieces, with blinking
 * and dragging beside it; the text tests choose a page, decide between scrolling and wrapping, and
 * place the scrolled copies. The last groups deal with state kept between calls: which display
 * owns which place, and how many sample blocks to skip after a slow round. Plain functions take
 * all they need as arguments, so just those two objects depend on the order of calls.
 */
#include "skin/display_logic.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "skin/tests/skin_printers.h"

namespace melodeck::skin {
namespace {

using ::testing::ElementsAre;

TEST(TimeDisplay, Digits) {
  struct Case {
    const char* label;
    int seconds;
    std::array<int, 4> digits;
  } cases[] = {
      {"12:34", 754, {1, 2, 3, 4}},
      {"zero", 0, {0, 0, 0, 0}},
      {"last whole minute before 100", 99 * 60 + 59, {9, 9, 5, 9}},
      {"100 minutes shows 99:59", 100 * 60, {9, 9, 5, 9}},
      {"far beyond", 1000000, {9, 9, 5, 9}},
      {"negative", -5, {0, 0, 0, 0}},
  };
  // 754 seconds are 12 * 60 + 34, giving 1, 2, 3, 4. Four digits end at 99:59, or 5999 seconds, so
  // larger values stay there and negative ones show zero.
  for (const auto& c : cases) EXPECT_EQ(TimeDigits(c.seconds), c.digits) << c.label;
}

TEST(TimeDisplay, DigitPlaces) {
  // 754 seconds, 8-pixel digits, gap A 1, gap B 4: 1, 2, 3, 4 at x = 0, 9, 22, 31.
  EXPECT_THAT(TimeDigitBlits(754, Size{80, 12}, 1, 4),
              ElementsAre(Blit{8, 0, 8, 12, 0, 0}, Blit{16, 0, 8, 12, 9, 0}, Blit{24, 0, 8, 12, 22, 0},
                          Blit{32, 0, 8, 12, 31, 0}));
  // 9 / 10 is 0 in whole pixels, so there is no digit to cut out and nothing is drawn.
  EXPECT_TRUE(TimeDigitBlits(754, Size{9, 12}, 1, 4).empty()) << "a strip without whole digits";
}

TEST(TimeDisplay, BlinksWhilePaused) {
  // The arguments are whether the time is hidden now, the player state and whether the display is
  // being dragged. The result flips just while paused and not dragged; otherwise the time is
  // shown.
  EXPECT_TRUE(TimeHiddenAfterBlinkTick(false, kStatePaused, false));
  EXPECT_FALSE(TimeHiddenAfterBlinkTick(true, kStatePaused, false)) << "back at the next tick";
  EXPECT_FALSE(TimeHiddenAfterBlinkTick(false, kStatePlaying, false));
  EXPECT_FALSE(TimeHiddenAfterBlinkTick(true, kStatePlaying, false)) << "playing again shows it at once";
  EXPECT_FALSE(TimeHiddenAfterBlinkTick(true, kStateStopped, false));
  EXPECT_FALSE(TimeHiddenAfterBlinkTick(false, kStatePaused, true)) << "a dragged display shows where it seeks";
}

TEST(TimeDisplay, ShownSecondsStayInTheSong) {
  // The limit is the song's length in whole seconds, 240.9 giving 240. A length of 0 leaves 0 as
  // the one possible value.
  EXPECT_EQ(LimitShownSeconds(300.7, 240.9), 240);
  EXPECT_EQ(LimitShownSeconds(-3, 240), 0);
  EXPECT_EQ(LimitShownSeconds(30, 0), 0);
}

TEST(TimeDisplay, DragMovesFromWhereThePressWas) {
  // Halves are rounded down: 100 + 41 / 2 = 120 and 50 + 10 / 2 = 55.
  const Point centre = CentreOf(Rect{100, 50, 41, 10});
  EXPECT_EQ(centre, (Point{120, 55}));
  // The press puts the cursor on the centre; the first move shows the press's time.
  EXPECT_EQ(DraggedSeconds(centre.x, centre.x, 60, 240), 60);
  // Each pixel from the centre counts as one second: 60 + 30 = 90. The two moves below would give
  // -40 and 560, and are held to 0 and the song's 240.
  EXPECT_EQ(DraggedSeconds(centre.x + 30, centre.x, 60, 240), 90);
  EXPECT_EQ(DraggedSeconds(centre.x - 100, centre.x, 60, 240), 0) << "before 0 shows 00:00";
  EXPECT_EQ(DraggedSeconds(centre.x + 500, centre.x, 60, 240), 240);
}

// The path is the same for every song here, so a page without a title must show exactly this path.
SongText Song(std::string title, std::string artist, PlayerStreamInfo stream = {}) {
  return SongText{std::move(title), std::move(artist), "C:\\Music\\song.mp3", stream};
}

TEST(TextDisplay, InformationPages) {
  // In order, the values are an MPEG flag, version, layer, bits per second, a mono flag and the
  // sample rate. A bit rate of 0 on an MPEG stream reads as variable.
  const PlayerStreamInfo mpeg{1, 1, 3, 128000, 0, 44100};
  const PlayerStreamInfo mono{1, 2, 2, 64000, 1, 22050};
  const PlayerStreamInfo vbr{1, 1, 3, 0, 0, 48000};
  const PlayerStreamInfo wave{0, 0, 0, 0, 1, 8000};
  const SongText full = Song("Title", "Artist", mpeg);
  const SongText titled = Song("Title", "", mono);
  const SongText untitled = Song("", "Artist", vbr);
  const SongText pcm = Song("Tone", "", wave);
  struct Case {
    const char* label;
    const SongText* song;
    int page;
    std::string text;
  } cases[] = {
      {"no song", nullptr, 0, "Welcome to Cantavox"},
      {"title and artist", &full, 0, "Title - Artist"},
      {"title alone", &titled, 0, "Title"},
      {"no title gives the file name", &untitled, 0, "C:\\Music\\song.mp3"},
      {"stream facts", &full, 1, "128Kbps 44KHz Stereo  MPEG-1 Layer 3"},
      {"mono layer 2", &titled, 1, "64Kbps 22KHz Mono  MPEG-2 Layer 2"},
      {"variable bit rate", &untitled, 1, "VBR 48KHz Stereo  MPEG-1 Layer 3"},
      {"not MPEG", &pcm, 1, "8KHz Mono "},
      {"both", &full, 2, "Title - Artist (128Kbps 44KHz Stereo)"},
      {"both, not MPEG", &pcm, 2, "Tone (8KHz Mono)"},
      {"unknown page", &full, 7, "Title - Artist"},
  };
  // Rates are cut to whole thousands, 44100 giving 44KHz. Without MPEG the bit rate is left out,
  // and page 1 then keeps a trailing space that page 2 does not have inside its brackets. An
  // unknown page shows the same as page 0.
  for (const auto& c : cases) EXPECT_EQ(InformationPageText(c.song, c.page), c.text) << c.label;
}

TEST(TextDisplay, PageSteps) {
  int page = 0;
  for (int click = 0; click < 3; ++click) page = NextInformationPage(page);
  EXPECT_EQ(page, 0) << "three clicks return to page 0";
  // A double click: its first click steps on, the double click steps back.
  EXPECT_EQ(PreviousInformationPage(NextInformationPage(2)), 2);
  EXPECT_EQ(PreviousInformationPage(NextInformationPage(0)), 0);
  // A page number below the range does not stay negative; the next step lands on page 0.
  EXPECT_EQ(NextInformationPage(-4), 0);
}

TEST(TextDisplay, ScrollOrWrap) {
  // Scrolling needs both the flag and a text strictly wider than its area.
  EXPECT_TRUE(TextScrolls(true, 200, 100));
  EXPECT_FALSE(TextScrolls(true, 100, 100)) << "a text that fits stands still";
  EXPECT_FALSE(TextScrolls(false, 200, 100)) << "without HORIZONTAL it wraps";
}

TEST(TextDisplay, OneLineUnlessTwoWholeLinesFit) {
  EXPECT_TRUE(ShowsOneTextLine(20, 16)) << "the song line";
  // Two lines of 16 need 32 pixels, so 31 still shows one line and 32 is the first height that
  // wraps.
  EXPECT_TRUE(ShowsOneTextLine(31, 16));
  EXPECT_FALSE(ShowsOneTextLine(32, 16));
  EXPECT_FALSE(ShowsOneTextLine(40, 13));
  EXPECT_TRUE(ShowsOneTextLine(40, 0)) << "no font height: one line";
}

TEST(TextDisplay, ScrollRunsRound) {
  const int text = 200;
  // One round is the text plus the gap behind it, and positions wrap at its end: cycle - 1 + 2
  // gives 1, and 5 - 10 gives cycle - 5.
  const int cycle = text + kScrollGap;
  EXPECT_EQ(AdvanceScroll(0, 2, text), 2);
  EXPECT_EQ(AdvanceScroll(cycle - 1, 2, text), 1);
  EXPECT_EQ(AdvanceScroll(5, -10, text), cycle - 5);
  EXPECT_THAT(ScrollTextPositions(0, text, 100), ElementsAre(0));
  // At 150 the first copy still covers x up to 50, and the second one already enters the 100
  // pixels behind the gap. At 210 the first ends at -10, so it is dropped.
  EXPECT_THAT(ScrollTextPositions(150, text, 100), ElementsAre(-150, -150 + cycle));
  EXPECT_THAT(ScrollTextPositions(210, text, 100), ElementsAre(-210 + cycle)) << "the first copy has left";
}

TEST(InfoDisplay, Layouts) {
  // Fractions are cut off, 80.6 giving 80. Lines are 10 pixels apart and each area runs to the
  // bottom, so the heights are 31, 21 and 11.
  EXPECT_THAT(InfoLayout(80.6f, -20.0f, 100.0f, 0, Size{60, 31}),
              ElementsAre(InfoText{"VOL:80", Rect{0, 0, 60, 31}}, InfoText{"PAN:-20", Rect{0, 10, 60, 21}},
                          InfoText{"SPD:100", Rect{0, 20, 60, 11}}));
  EXPECT_THAT(InfoLayout(100.0f, 20.0f, 90.0f, 1, Size{160, 12}),
              ElementsAre(InfoText{"VOL:100 PAN:+20 SPD:90", Rect{0, 0, 160, 12}}));
  // A plus sign is written for a positive pan, but not for 0.
  EXPECT_EQ(InfoLayout(100.0f, 0.0f, 90.0f, 1, Size{160, 12})[0].text, "VOL:100 PAN:0 SPD:90");
}

TEST(DisplayPlaces, FourthIsReplaced) {
  // These variables just lend their addresses as distinct objects; their values are never read.
  int a, b, c, d, e;
  ObjectPlaces<int> places;
  EXPECT_EQ(places.Take(&a), 0);
  EXPECT_EQ(places.Take(&b), 1);
  EXPECT_EQ(places.Take(&c), 2);
  EXPECT_EQ(places.Take(&d), 3);
  EXPECT_EQ(places.Take(&e), 3) << "a fifth display replaces the fourth";
  // A display that was pushed out is not told, so it has to ask with Holds before using its index.
  EXPECT_FALSE(places.Holds(3, &d)) << "the displaced one stops using index 3";
  EXPECT_TRUE(places.Holds(3, &e));
  places.Release(&b);
  EXPECT_EQ(places.Take(&d), 1) << "a freed place among the first three is taken again";
  EXPECT_EQ(places.At(9), nullptr);
}

TEST(WaveFeed, BlockHeaders) {
  // The sign of the rate carries the channel count: negative means mono. 4096 bytes are 2048
  // samples of two bytes; in stereo that is 1024 per channel, and 1024 / 44100 gives 23 ms, while
  // mono gives 2048 / 22050 = 92 ms.
  EXPECT_EQ(ReadSampleBlock(4096, 44100), (SampleBlock{2, 44100, 2048, 23}));
  EXPECT_EQ(ReadSampleBlock(4096, -22050), (SampleBlock{1, 22050, 2048, 92}));
  EXPECT_EQ(ReadSampleBlock(0, 44100), std::nullopt);
  EXPECT_EQ(ReadSampleBlock(4096, 0), std::nullopt);
  EXPECT_EQ(ReadSampleBlock(1, 44100), std::nullopt) << "no whole sample";
}

TEST(WaveFeed, SlowRoundsSkipBlocks) {
  WaveFeedPacer pacer;
  EXPECT_TRUE(pacer.ShouldFeed());
  pacer.BlockDone(50, 23);  // a 50 ms round for a 23 ms block
  std::vector<bool> fed;
  for (int i = 0; i < 4; ++i) {
    fed.push_back(pacer.ShouldFeed());
    // BlockDone is called after refused blocks as well, since that is what works off the skip
    // count.
    pacer.BlockDone(0, 23);
  }
  EXPECT_THAT(fed, ElementsAre(false, false, true, true)) << "the next two blocks are skipped";
  pacer.BlockDone(50, 0);
  EXPECT_TRUE(pacer.ShouldFeed()) << "a block of no duration skips nothing";
  // The count rests at -1 however many quick rounds follow, so they build up no credit that could
  // hide a later slow one.
  for (int i = 0; i < 100; ++i) pacer.BlockDone(1, 23);
  EXPECT_EQ(pacer.skip(), -1) << "fast rounds build no debt";
}

}  // namespace
}  // namespace melodeck::skin

namespace melodeck::skin {
namespace {

TEST(WavePlugin, OnlyBareSaNamesAreLoaded) {
  struct Case {
    const char* name;
    bool bare;
  };
  const Case cases[] = {
      {"DEFAULT.SA", true},      {"scopelet.sa", true},       {"My Scope.Sa", true},
      {"", false},               {".SA", false},              {"DEFAULT.DLL", false},
      {"DEFAULT.SA ", false},    {"..\\DEFAULT.SA", false},   {"sub\\X.SA", false},
      {"sub/X.SA", false},       {"C:X.SA", false},           {"\\\\server\\share\\X.SA", false},
      {"X.SA:stream", false},    {"A..SA", false},            {"X\t.SA", false},
  };
  // The extension matches in either case but needs a stem before it. Slashes, backslashes and
  // colons are refused wherever they stand, because on Windows they lead to another folder, drive
  // or stream; a control character, a trailing space and a doubled dot are refused too.
  for (const Case& c : cases) EXPECT_EQ(IsBarePluginName(c.name), c.bare) << c.name;
}

}  // namespace
}  // namespace melodeck::skin
