/*
 * Checks the sound-processing classes by measuring what they do to known signals. Tones go through
 * a class and ToneLevel reads one frequency once the start-up has died away; seeded noise shows
 * whether a path copies samples exactly; the largest step between samples reveals clicks. In the
 * chain tests the order of calls matters: Reset after SetSettings starts the chain with the
 * settings fully in place, while SetSettings between two Process calls makes it ramp.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/dsp/chain.h"
#include "engine/dsp/dither.h"
#include "engine/dsp/effects.h"
#include "engine/dsp/equalizer.h"
#include "engine/dsp/resampler.h"
#include "engine/testing/signal.h"

namespace melodeck::engine {
namespace {

using test::Channel;
using test::Db;
using test::MaxStep;
using test::MonoTone;
using test::Tone;
using test::ToneLevel;

constexpr int kRate = 44100;

TEST(EqualizerTest, CentresAreEvenlySpacedOnALogScaleOverTheAudibleRange) {
  EXPECT_GT(EqualizerCentre(0), 20.0);
  EXPECT_LT(EqualizerCentre(kEqBands - 1), 20000.0);
  // The step is taken from the first pair (it should be 1000^(1/16), about 1.54), so the loop
  // checks that the spacing is even, not how wide it is.
  double ratio = EqualizerCentre(1) / EqualizerCentre(0);
  for (int k = 1; k < kEqBands; ++k)
    EXPECT_NEAR(EqualizerCentre(k) / EqualizerCentre(k - 1), ratio, 1e-9) << "band " << k;
}

struct CurveCase {
  const char* name;
  std::array<float, kEqBands> gains;
  float preamp;
};

// HalfRateKeepsTheBandsBelowItsNyquist picks entries 2 and 3 by index, so the order of the curves
// matters.
const CurveCase kCurves[] = {
    {"all up", {1.5f, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f}, 1.0f},
    {"all down, preamp up", {.5f, .5f, .5f, .5f, .5f, .5f, .5f, .5f, .5f, .5f, .5f, .5f, .5f, .5f, .5f, .5f}, 1.4f},
    {"alternating", {1.5f, .5f, 1.5f, .5f, 1.5f, .5f, 1.5f, .5f, 1.5f, .5f, 1.5f, .5f, 1.5f, .5f, 1.5f, .5f}, 1.0f},
    {"smile, preamp down", {1.5f, 1.4f, 1.3f, 1.2f, 1.1f, 1.0f, .9f, .8f, .8f, .9f, 1.0f, 1.1f, 1.2f, 1.3f, 1.4f, 1.5f}, 0.6f},
    {"single band", {1, 1, 1, 1, 1, 1, 1, 1.5f, 1, 1, 1, 1, 1, 1, 1, 1}, 1.0f},
};

// Measures the equalizer with a steady tone at each band centre.
void ExpectResponseAtCentres(const CurveCase& c, int rate) {
  Equalizer eq;
  eq.Configure(rate, 1);
  EqualizerCurve curve;
  curve.gains = c.gains;
  curve.preamp = c.preamp;
  eq.SetCurve(curve);
  // The limit mirrors the bands that the equalizer leaves out. At 44100 Hz it is 19845 Hz and all
  // 16 bands are measured; at 22050 Hz it is 9922.5 Hz, which leaves 14, and at 24000 Hz it is
  // 10800 Hz, which leaves 15.
  for (int k = 0; k < kEqBands && EqualizerCentre(k) < 0.45 * rate; ++k) {
    double f = EqualizerCentre(k);
    // The first quarter of a second lets the filters ring in and isn't measured; the second
    // quarter is. At 44100 Hz that is 11025 samples each.
    size_t settle = static_cast<size_t>(rate * 0.25), measure = static_cast<size_t>(rate * 0.25);
    std::vector<float> v = MonoTone(rate, f, settle + measure, 0.25f);
    eq.Reset();
    eq.Process(v.data(), v.size());
    double got = Db(ToneLevel(v, rate, f, settle, settle + measure) / 0.25);
    // For "all down, preamp up" the target is 0.5 * 1.4 = 0.7, about -3.1 dB.
    double want = Db(static_cast<double>(c.gains[k]) * c.preamp);
    EXPECT_NEAR(got, want, 0.5) << c.name << " at " << rate << " Hz, band " << k << " (" << f << " Hz)";
    // Comparing the computed response as well, within a tighter limit, tells an error in the
    // filter design from one in the filtering.
    EXPECT_NEAR(eq.ResponseDb(f), want, 0.05) << c.name << ", designed response, band " << k;
  }
}

TEST(EqualizerTest, ResponseAtEveryBandCentreFollowsTheCurve) {
  for (const CurveCase& c : kCurves) ExpectResponseAtCentres(c, kRate);
}

TEST(EqualizerTest, HalfRateKeepsTheBandsBelowItsNyquist) {
  ExpectResponseAtCentres(kCurves[2], 22050);
  ExpectResponseAtCentres(kCurves[3], 24000);
}

TEST(EqualizerTest, CurveValuesFromThePlayerAreClamped) {
  // The last of the 17 values is the pre-amplifier. Values outside the range end up at the nearer
  // limit, NAN becomes the flat 1.0, and 1.2 has to pass unchanged.
  float values[17] = {9, -1, NAN, 1.2f, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3};
  EqualizerCurve c = EqualizerCurve::FromValues(values);
  EXPECT_EQ(c.gains[0], 1.5f);
  EXPECT_EQ(c.gains[1], 0.5f);
  EXPECT_EQ(c.gains[2], 1.0f);
  EXPECT_EQ(c.gains[3], 1.2f);
  EXPECT_EQ(c.preamp, 1.4f);
  float flat[17];
  std::fill(std::begin(flat), std::end(flat), 1.0f);
  EXPECT_TRUE(EqualizerCurve::FromValues(flat).IsFlat());
}

// The seed makes a run repeatable. The count is in samples, so stereo callers pass twice the
// number of frames.
std::vector<float> Noise(size_t samples, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> d(-1.0f, 1.0f);
  std::vector<float> v(samples);
  for (float& x : v) x = d(gen);
  return v;
}

TEST(SoundChainTest, NeutralSettingsAndAFlatEqualizerAreBitTransparent) {
  SoundChain chain;
  SoundSettings s;
  s.eq_on = true;  // on, but flat
  chain.Configure(kRate, 2);
  chain.SetSettings(s);
  std::vector<float> in = Noise(2 * 10000, 1), out;
  // off counts samples, so a block of 1000 stereo frames advances it by 2000.
  for (size_t off = 0; off < in.size(); off += 2 * 1000) chain.Process(in.data() + off, 1000, out);
  // The resampler holds back the last frames until it sees what follows them; without Flush the
  // output would be shorter than the input.
  chain.Flush(out);
  ASSERT_EQ(out.size(), in.size());
  EXPECT_EQ(out, in);
}

TEST(SoundChainTest, ReturningToNeutralBecomesBitTransparentAgain) {
  SoundChain chain;
  chain.Configure(kRate, 2);
  SoundSettings s;
  s.eq_on = true;
  s.eq.gains[4] = 1.5f;
  s.volume = 80;
  // A speed of 107 % can leave the read position between two input frames, which is the hard case
  // for getting back to exact copying.
  s.speed = 107;
  s.crystal = true;
  chain.SetSettings(s);
  std::vector<float> in = Noise(2 * 4410, 2), out;
  chain.Process(in.data(), 4410, out);
  chain.SetSettings(SoundSettings{});
  chain.Process(in.data(), 4410, out);  // fades out
  out.clear();
  double pos = chain.InputPosition();
  // At 100 % speed the resampler copies only from a whole-frame position; with a fraction left
  // over it would keep interpolating and the comparison below could not match.
  ASSERT_EQ(pos, std::floor(pos));
  chain.Process(in.data(), 4410, out);
  ASSERT_EQ(out.size(), in.size());
  // The resampler still holds input from before, so the output lags by a whole number
  // of frames, but it is an exact copy.
  std::vector<float> tail(out.end() - 2 * 2000, out.end());
  // The last 2000 output frames start at output frame 2410, so the search accepts a lag of 0 to
  // 2410 frames. Moving by two samples keeps left and right in their places.
  bool found = false;
  for (size_t shift = 0; shift + 2 * 2000 <= in.size() && !found; shift += 2)
    found = std::equal(tail.begin(), tail.end(), in.begin() + static_cast<ptrdiff_t>(shift));
  EXPECT_TRUE(found) << "no exact copy of the input after returning to neutral";
}

// A tone through one effect; returns the level of each channel in dB relative to amp.
template <typename Effect>
std::pair<double, double> EffectLevel(Effect& fx, double freq, float left, float right) {
  fx.Reset();
  // Half a second is played and only its second half is measured, so the filters' start-up stays
  // out of the result.
  size_t frames = kRate / 2;
  std::vector<float> v = Tone(kRate, freq, frames, left, right);
  fx.Process(v.data(), frames);
  // Both results refer to the louder input channel, so a channel that was fed silence still gets a
  // finite reference.
  double ref = std::max(std::fabs(left), std::fabs(right));
  return {Db(ToneLevel(Channel(v, 2, 0), kRate, freq, frames / 2, frames) / ref),
          Db(ToneLevel(Channel(v, 2, 1), kRate, freq, frames / 2, frames) / ref)};
}

TEST(EffectsTest, VocalReducerRemovesTheCentreButKeepsSidesAndBass) {
  VocalReducer vr;
  vr.Configure(kRate, 2);
  // Equal channels make a pure centre signal, which has to drop by at least 30 dB at 1000 Hz and
  // at 500 Hz. The same signal at 60 Hz has to survive.
  auto centre = EffectLevel(vr, 1000, 0.5f, 0.5f);
  EXPECT_LT(centre.first, -30.0);
  EXPECT_LT(centre.second, -30.0);
  auto vocal_range = EffectLevel(vr, 500, 0.5f, 0.5f);
  EXPECT_LT(vocal_range.first, -30.0);
  // With a one-sided tone only the channel that carries it is checked; what appears in the other
  // one is left open.
  auto left_only = EffectLevel(vr, 1000, 0.5f, 0.0f);
  EXPECT_NEAR(left_only.first, 0.0, 1.0);
  auto right_only = EffectLevel(vr, 3000, 0.0f, 0.5f);
  EXPECT_NEAR(right_only.second, 0.0, 1.0);
  auto bass = EffectLevel(vr, 60, 0.5f, 0.5f);
  EXPECT_NEAR(bass.first, 0.0, 1.0);
  EXPECT_NEAR(bass.second, 0.0, 1.0);
}

TEST(EffectsTest, WideStereoDoublesTheSideAndKeepsTheMid) {
  WideStereo ws;
  ws.Configure(2);
  // The first frame has mid 0.25 and side 0.15; doubling the side to 0.3 gives 0.55 and -0.05. The
  // last frame has no side, so it must come out as it went in.
  std::vector<float> v = {0.4f, 0.1f, -0.2f, 0.3f, 0.5f, 0.5f};
  std::vector<float> in = v;
  ws.Process(v.data(), 3);
  for (size_t f = 0; f < 3; ++f) {
    float mid_in = (in[2 * f] + in[2 * f + 1]) / 2, side_in = (in[2 * f] - in[2 * f + 1]) / 2;
    float mid = (v[2 * f] + v[2 * f + 1]) / 2, side = (v[2 * f] - v[2 * f + 1]) / 2;
    EXPECT_FLOAT_EQ(mid, mid_in) << "frame " << f;
    EXPECT_FLOAT_EQ(side, 2 * side_in) << "frame " << f;
  }
}

TEST(EffectsTest, CrystalizerLiftsTheTrebleOnly) {
  Crystalizer cr;
  cr.Configure(kRate, 2);
  // Both channels get the same tone, so looking at the left one is enough.
  EXPECT_GT(EffectLevel(cr, 12000, 0.25f, 0.25f).first, 5.0);
  EXPECT_NEAR(EffectLevel(cr, 300, 0.25f, 0.25f).first, 0.0, 0.5);
}

TEST(EffectsTest, TechnoEnhancerLiftsBassAndPresenceMoreAtLevelTwo) {
  TechnoEnhancer te1, te2;
  te1.Configure(kRate, 2, 1);
  te2.Configure(kRate, 2, 2);
  double bass1 = EffectLevel(te1, 45, 0.2f, 0.2f).first, bass2 = EffectLevel(te2, 45, 0.2f, 0.2f).first;
  double pres1 = EffectLevel(te1, 3500, 0.2f, 0.2f).first, pres2 = EffectLevel(te2, 3500, 0.2f, 0.2f).first;
  EXPECT_GT(bass1, 3.0);
  EXPECT_GT(pres1, 2.5);
  // Together with the limits above, level 2 has to exceed 5 dB in the bass and 4.5 dB at 3500 Hz.
  EXPECT_GT(bass2, bass1 + 2.0);
  EXPECT_GT(pres2, pres1 + 2.0);
  // 700 Hz lies between the two lifted regions and must stay nearly level even at the stronger
  // setting.
  EXPECT_NEAR(EffectLevel(te2, 700, 0.2f, 0.2f).first, 0.0, 1.5);
}

TEST(SoundChainTest, PanIsConstantPowerAndUnityInTheMiddle) {
  for (float pan : {-100.0f, -50.0f, 0.0f, 30.0f, 100.0f}) {
    double l, r;
    PanGains(pan, &l, &r);
    // The sum of squares is 2 because both gains are 1 in the middle. Hard left therefore means a
    // left gain of about 1.414 and a right gain of 0.
    EXPECT_NEAR(l * l + r * r, 2.0, 1e-9) << "pan " << pan;
  }
  double l, r;
  PanGains(0, &l, &r);
  EXPECT_EQ(l, 1.0);
  EXPECT_EQ(r, 1.0);
  PanGains(-100, &l, &r);
  EXPECT_NEAR(r, 0.0, 1e-9);
}

// Every change of the settings ramps: the output never steps further between two
// samples than the steady signal does before or after the change.
TEST(SoundChainTest, SettingChangesAreFreeOfClicks) {
  struct Change {
    const char* name;
    void (*apply)(SoundSettings&);
  };
  // Each entry alters default settings, so a failure points at one stage. The lambdas capture
  // nothing, which is what lets them convert to plain function pointers.
  const Change changes[] = {
      {"volume down", [](SoundSettings& s) { s.volume = 10; }},
      {"volume up", [](SoundSettings& s) { s.volume = 250; }},
      {"pan hard right", [](SoundSettings& s) { s.pan = 100; }},
      {"equalizer on", [](SoundSettings& s) { s.eq_on = true; s.eq.gains.fill(0.5f); s.eq.preamp = 1.4f; }},
      {"techno on", [](SoundSettings& s) { s.techno = 2; }},
      {"crystalizer on", [](SoundSettings& s) { s.crystal = true; }},
      {"wide on", [](SoundSettings& s) { s.wide = true; }},
      {"vocal reducer on", [](SoundSettings& s) { s.vocal = true; }},
  };
  for (const Change& c : changes) {
    for (bool reverse : {false, true}) {
      SoundSettings before, after;
      c.apply(after);
      // The second pass starts with the effect on and switches it off, because fading out can
      // click just as well as fading in.
      if (reverse) std::swap(before, after);
      SoundChain chain;
      chain.Configure(kRate, 2);
      chain.SetSettings(before);
      // Without this the move from the defaults to the first settings would itself be ramped and
      // get mixed into the steady part.
      chain.Reset();
      std::vector<float> in = Tone(kRate, 800, kRate / 2, 0.3f, 0.2f), out;
      size_t block = 1024;
      // Has to be a multiple of block: the loop compares f for equality, and with any other value
      // the change would never be applied.
      size_t switch_at = 8 * block;
      for (size_t f = 0; f < kRate / 2; f += block) {
        if (f == switch_at) chain.SetSettings(after);
        chain.Process(in.data() + 2 * f, std::min(block, kRate / 2 - f), out);
      }
      for (int ch = 0; ch < 2; ++ch) {
        std::vector<float> o = Channel(out, 2, ch);
        // Output frames come out earlier than the input frame of the same number suggests, so the
        // window opens early: it starts at frame 7892 for a switch at input frame 8192.
        size_t sw = switch_at - 100;  // the resampler's delay is well below this
        // The larger of the two steady parts is the yardstick, since the louder setting has the
        // larger steps. The first 1000 samples are left out as start-up, and the last 4000 stand
        // for the settled state after the change.
        double steady = std::max(MaxStep(o, 1000, sw - 200), MaxStep(o, o.size() - 4000, o.size()));
        double during = MaxStep(o, sw - 200, o.size() - 4000);
        EXPECT_LE(during, steady * 1.05) << c.name << (reverse ? " (back)" : "") << ", channel " << ch;
      }
    }
  }
}

TEST(SoundChainTest, LoudSettingsAreLimitedNeverWrapped) {
  SoundChain chain;
  chain.Configure(kRate, 2);
  SoundSettings s;
  // The equalizer and pre-amplifier alone ask for 1.5 * 1.4 = 2.1 times an input that is already
  // near full scale, and the volume comes on top.
  s.volume = 400;
  s.eq_on = true;
  s.eq.gains.fill(1.5f);
  s.eq.preamp = 1.4f;
  s.techno = 2;
  chain.SetSettings(s);
  chain.Reset();
  std::vector<float> in = Tone(kRate, 100, kRate / 4, 0.99f, -0.99f), out;
  chain.Process(in.data(), kRate / 4, out);
  std::vector<int16_t> pcm(out.size());
  FloatToPcm16(out.data(), pcm.data(), out.size());
  size_t same_sign = 0, loud = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    ASSERT_LE(std::fabs(out[i]), 1.0f) << "sample " << i;
    if (std::fabs(out[i]) > 0.5f) {
      ++loud;
      // An integer overflow would turn a loud positive sample into a negative one, so comparing
      // signs finds wrapping.
      same_sign += (out[i] > 0) == (pcm[i] > 0);
    }
  }
  // Guards against an empty success: if the output were quiet, the sign check would have had
  // nothing to compare.
  EXPECT_GT(loud, out.size() / 4);
  EXPECT_EQ(same_sign, loud);
}

TEST(SoundChainTest, PcmConversionRoundsAndClamps) {
  // Halves go to the even neighbour. Each value alone and in a run of eight (the
  // vector path).
  const float in[] = {0.0f, 1.0f, -1.0f, 2.5f, -7.0f, 0.5f, 1.0f / 32768, NAN,
                      0.5f / 32768, 1.5f / 32768, -2.5f / 32768, 100.5f / 32768, -INFINITY, INFINITY};
  // Entries match those of in by index. 1.0 would be 32768, one more than fits, so it becomes
  // 32767, while -1.0 fits exactly; NAN becomes silence.
  const int16_t want[] = {0, 32767, -32768, 32767, -32768, 16384, 1, 0, 0, 2, -2, 100, -32768, 32767};
  for (size_t i = 0; i < std::size(in); ++i) {
    // Starts from a value that isn't in the table, so an output that was never written can't pass
    // as a correct zero.
    int16_t one = 99;
    FloatToPcm16(&in[i], &one, 1);
    EXPECT_EQ(one, want[i]) << "value " << in[i];
    float run[8];
    int16_t out[8];
    std::fill(std::begin(run), std::end(run), in[i]);
    FloatToPcm16(run, out, 8);
    for (int16_t v : out) EXPECT_EQ(v, want[i]) << "value " << in[i] << " in a run";
  }
}

struct AliasCase {
  double ratio;
  double in_freq;     // a tone that must not come through at out_alias
  double out_alias;   // where a folded copy or an image would land
  double wanted_in;   // a tone that passes
};

TEST(ResamplerTest, AliasesAndImagesStayEightyDecibelsDown) {
  // Reading at ratio r turns a tone f into f * r. At ratio 2, 15 kHz becomes 30 kHz and would fold
  // to 44100 - 30000 = 14100 Hz. At ratio 0.5, the image of 10 kHz at 34100 Hz would land on 17050
  // Hz.
  const AliasCase cases[] = {
      {2.0, 15000, 44100 - 30000, 4000},  // faster: 30 kHz would fold to 14.1 kHz
      {3.0, 9000, 44100 - 27000, 2000},
      {1.07, 21000, 44100 - 22470, 10000},
      {1.0700123, 21000, 44100 - 21000 * 1.0700123, 10000},  // no small fraction: kernels interpolated each time
      {0.7313131, 18000, (44100 - 18000) * 0.7313131, 5000},
      {0.5, 10000, (44100 - 10000) * 0.5, 6000},  // slower: images of the input
      {0.5, 20000, (44100 - 20000) * 0.5, 3000},
      {0.1, 15000, (44100 - 15000) * 0.1, 1000},
  };
  for (const AliasCase& c : cases) {
    Resampler rs;
    rs.Configure(1);
    rs.SetRatio(c.ratio);
    // Faster reading uses up more input, so the length grows with the ratio: at ratio 3, 66150
    // input frames still give about 22050 output frames to measure.
    size_t frames = static_cast<size_t>(kRate * 0.5 * std::max(1.0, c.ratio));
    std::vector<float> a = MonoTone(kRate, c.in_freq, frames, 0.5f), b = MonoTone(kRate, c.wanted_in, frames, 0.5f);
    std::vector<float> out, out_wanted;
    rs.Process(a.data(), frames, out);
    Resampler rs2;
    rs2.Configure(1);
    rs2.SetRatio(c.ratio);
    rs2.Process(b.data(), frames, out_wanted);
    // The first quarter contains the tone's abrupt start out of the leading silence, whose broad
    // spectrum would hide the small alias level.
    size_t from = out.size() / 4, to = out.size();
    double alias = Db(ToneLevel(out, kRate, c.out_alias, from, to) / 0.5);
    EXPECT_LT(alias, -80.0) << "ratio " << c.ratio << ", tone " << c.in_freq;
    // The passing tone is looked for at its shifted frequency, for example 4000 Hz at ratio 2
    // appears at 8000 Hz.
    double wanted = Db(ToneLevel(out_wanted, kRate, c.wanted_in * c.ratio, out_wanted.size() / 4, out_wanted.size()) / 0.5);
    EXPECT_NEAR(wanted, 0.0, 0.1) << "ratio " << c.ratio << ", pass-band tone " << c.wanted_in;
  }
}

// Both channels of a stereo stream come out as each would alone.
TEST(ResamplerTest, StereoChannelsMatchMono) {
  // The first two ratios have small denominators (100 and 2) and use kept kernels; the third has
  // none up to 400 and interpolates a kernel for each output.
  for (double ratio : {1.07, 0.5, 1.0700123}) {
    const size_t frames = 9000;
    std::vector<float> l = MonoTone(kRate, 1000, frames, 0.5f), r = MonoTone(kRate, 7000, frames, 0.3f), lr(2 * frames);
    for (size_t f = 0; f < frames; ++f) {
      lr[2 * f] = l[f];
      lr[2 * f + 1] = r[f];
    }
    Resampler st, ml, mr;
    st.Configure(2);
    ml.Configure(1);
    mr.Configure(1);
    for (Resampler* rs : {&st, &ml, &mr}) rs->SetRatio(ratio);
    std::vector<float> so, lo, ro;
    st.Process(lr.data(), frames, so);
    ml.Process(l.data(), frames, lo);
    mr.Process(r.data(), frames, ro);
    ASSERT_EQ(so.size(), 2 * lo.size()) << ratio;
    ASSERT_EQ(lo.size(), ro.size());
    for (size_t f = 0; f < lo.size(); ++f) {
      // Exact equality is possible because mono input runs through the same stereo dot product,
      // with the additions in the same order.
      ASSERT_EQ(so[2 * f], lo[f]) << ratio << " frame " << f;
      ASSERT_EQ(so[2 * f + 1], ro[f]) << ratio << " frame " << f;
    }
  }
}

TEST(ResamplerTest, LengthAndPositionFollowTheRatio) {
  for (double ratio : {0.1, 0.5, 1.07, 2.0, 3.0}) {
    Resampler rs;
    rs.Configure(2);
    rs.SetRatio(ratio);
    std::vector<float> in(2 * 30000, 0.1f), out;
    // A block of 777 frames doesn't divide 30000, so the last one is shorter (474 frames) and
    // block ends fall at changing positions relative to the kernel.
    size_t produced = 0;
    for (size_t f = 0; f < 30000; f += 777)
      produced += rs.Process(in.data() + 2 * f, std::min<size_t>(777, 30000 - f), out);
    // The position counts from input frame 0 even though the buffer begins with silence, so it
    // must equal the outputs made so far times the ratio.
    EXPECT_NEAR(rs.InputPosition(), produced * ratio, 1e-6) << ratio;
    produced += rs.Flush(out);
    // Flush has to supply just the missing tail: 10000 frames in total at ratio 3 and 300000 at
    // ratio 0.1, give or take one.
    EXPECT_NEAR(static_cast<double>(produced), 30000 / ratio, 1.0) << ratio;
    EXPECT_EQ(out.size(), 2 * produced);
  }
}

TEST(ResamplerTest, SpeedChangesMidStreamKeepTheWaveContinuous) {
  Resampler rs;
  rs.Configure(1);
  std::vector<float> in = MonoTone(kRate, 500, kRate, 0.5f), out;
  size_t block = 2000;
  // The jumps go both ways across ratio 1, so the kernel widens and narrows in mid-stream and the
  // buffered history has to stay aligned.
  const double ratios[] = {1.0, 2.5, 0.6, 1.0, 3.0, 0.1};
  for (size_t f = 0, i = 0; f < in.size(); f += block, ++i) {
    rs.SetRatio(ratios[i % 6]);
    // Moves the read position by at most half a frame, for example after ratio 2.5, so that the
    // block can be copied. For a 500 Hz tone that shift stays well within the limit below.
    if (ratios[i % 6] == 1.0) rs.SnapToFrame();
    rs.Process(in.data() + f, std::min(block, in.size() - f), out);
  }
  // A 500 Hz tone at up to 3x steps at most 0.5 * 2 pi * 1500 / 44100 per sample.
  EXPECT_LT(MaxStep(out, 0, out.size()), 0.5 * 2 * 3.1416 * 1500 / kRate * 1.1);
}

}  // namespace
}  // namespace melodeck::engine

namespace melodeck::engine {
namespace {

TEST(SoundChainTest, AfterAFreshStartEffectsApplyAtOnce) {
  SoundChain chain;
  chain.Configure(kRate, 2);
  SoundSettings s;
  s.eq_on = true;
  s.eq.gains.fill(0.5f);
  s.eq.preamp = 0.6f;
  chain.SetSettings(s);
  // Reset comes after SetSettings, which is what should make the gains apply from the first sample
  // instead of fading in.
  chain.Reset();
  std::vector<float> in = Tone(kRate, 1000, 2048, 0.5f, 0.5f), out;
  chain.Process(in.data(), 2048, out);
  std::vector<float> l = Channel(out, 2, 0);
  // The settings ask for 0.5 * 0.6 = 0.3 of the input level. The window lies early in the output,
  // so a ramp from the flat curve would still show up here as a higher level.
  EXPECT_LT(test::Rms(l, 400, 1000), 0.5 * test::Rms(Channel(in, 2, 0), 400, 1000));
}

// A level a quarter step above a 16-bit value: plain rounding loses it for ever,
// dither keeps it on average, with noise of at most a step and a half.
TEST(TpdfDitherTest, KeepsLevelsBetweenSixteenBitStepsOnAverage) {
  // Divided by 32768, because that is the size of one 16-bit step at full scale 1.0.
  const float level = (1000.25f) / 32768.0f;
  std::vector<float> in(100000, level);
  std::vector<int16_t> out(in.size());
  dsp::TpdfDither dither;
  dither.ToPcm16(in.data(), out.data(), in.size());
  double sum = 0;
  for (int16_t v : out) {
    // Leaves room for the values 999, 1000 and 1001 and no others.
    EXPECT_LE(std::abs(v - 1000.25), 1.5);
    sum += v;
  }
  // With errors of at most 1.5 steps, averaging 100000 independent values brings the typical error
  // of the mean below 0.005, so 0.02 leaves a margin.
  EXPECT_NEAR(sum / double(out.size()), 1000.25, 0.02);
  std::vector<int16_t> plain(in.size());
  FloatToPcm16(in.data(), plain.data(), in.size());
  // Rounding alone gives 1000 for this level each time, so the quarter step would be gone from the
  // average too.
  EXPECT_EQ(plain[0], 1000);
  // Full scale and beyond clip instead of wrapping.
  const float loud[2] = {1.5f, -1.5f};
  int16_t clipped[2];
  dither.ToPcm16(loud, clipped, 2);
  EXPECT_EQ(clipped[0], 32767);
  EXPECT_EQ(clipped[1], -32768);
}

}  // namespace
}  // namespace melodeck::engine
