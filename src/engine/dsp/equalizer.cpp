/*
 * Shapes sound with a cascade of peaking filters, one per band, whose gains are solved together so
 * that their combined response meets the curve at the band centres. Two banks hold the filters:
 * SetCurve designs into the idle one and makes it current, and Process crossfades from the other
 * over about 10 ms. Configure has to run before audio, because it fixes the channel count and how
 * many bands are active.
 */
#include "engine/dsp/equalizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace melodeck::engine {
namespace {

// Wide enough that neighbouring bands blend into a smooth curve, narrow enough that
// the joint solution stays well conditioned.
constexpr double kBandQ = 1.4;
constexpr int kSolveRounds = 6;

// std::clamp would pass NaN through, so non-finite values are replaced first.
float ClampFinite(float v, float lo, float hi, float fallback) {
  if (!std::isfinite(v)) return fallback;
  return std::clamp(v, lo, hi);
}

// Solves a * x = b for a small dense system by Gaussian elimination with pivoting.
void Solve(std::vector<double> a, std::vector<double>& b, int n) {
  // The matrix is a by-value copy, so elimination leaves the caller's intact for the next round.
  // On return b holds the solution.
  for (int col = 0; col < n; ++col) {
    // Taking the largest entry as pivot keeps the row factors at 1 or below, which limits rounding
    // growth.
    int pivot = col;
    for (int r = col + 1; r < n; ++r)
      if (std::fabs(a[r * n + col]) > std::fabs(a[pivot * n + col])) pivot = r;
    if (pivot != col) {
      for (int c = 0; c < n; ++c) std::swap(a[col * n + c], a[pivot * n + c]);
      std::swap(b[col], b[pivot]);
    }
    double d = a[col * n + col];
    // A column without a usable pivot is skipped, and back substitution then sets its unknown to 0
    // instead of dividing by almost nothing.
    if (std::fabs(d) < 1e-12) continue;
    for (int r = col + 1; r < n; ++r) {
      double f = a[r * n + col] / d;
      if (f == 0) continue;
      for (int c = col; c < n; ++c) a[r * n + c] -= f * a[col * n + c];
      b[r] -= f * b[col];
    }
  }
  // Runs upwards because each row needs the unknowns to its right, which b already holds.
  for (int r = n - 1; r >= 0; --r) {
    double s = b[r];
    for (int c = r + 1; c < n; ++c) s -= a[r * n + c] * b[c];
    double d = a[r * n + r];
    b[r] = std::fabs(d) < 1e-12 ? 0.0 : s / d;
  }
}

}  // namespace

// Bands split 20 Hz to 20 kHz into equal ratios; the half puts each centre in the geometric middle
// of its share.
double EqualizerCentre(int band) { return 20.0 * std::pow(1000.0, (band + 0.5) / kEqBands); }

// Reads kEqBands + 1 floats: the band gains, then the preamp. They are plain factors, so 0.5 is
// about -6 dB and 1.5 about +3.5 dB.
EqualizerCurve EqualizerCurve::FromValues(const float* values) {
  EqualizerCurve c;
  for (int i = 0; i < kEqBands; ++i) c.gains[i] = ClampFinite(values[i], 0.5f, 1.5f, 1.0f);
  c.preamp = ClampFinite(values[kEqBands], 0.6f, 1.4f, 1.0f);
  return c;
}

bool EqualizerCurve::IsFlat() const {
  return preamp == 1.0f && std::all_of(gains.begin(), gains.end(), [](float g) { return g == 1.0f; });
}

void Equalizer::Configure(int rate, int channels) {
  rate_ = rate > 0 ? rate : 44100;
  channels_ = std::clamp(channels, 1, 2);
  // Centres rise with the index, so a count is enough to mark the bands in use. At 22050 Hz only
  // those below 9922.5 Hz are kept, clear of half the rate.
  active_bands_ = 0;
  while (active_bands_ < kEqBands && EqualizerCentre(active_bands_) < 0.45 * rate_) ++active_bands_;
  fade_length_ = std::max<size_t>(32, static_cast<size_t>(rate_ / 100));
  Design(banks_[current_]);
  Reset();
}

void Equalizer::Reset() {
  for (Bank& b : banks_)
    for (auto& s : b.state) s = {};
  fade_left_ = 0;
}

// Fills in the preamp and coefficients but leaves the bank's state alone, which SetCurve relies on
// after copying the state over.
void Equalizer::Design(Bank& bank) const {
  const int n = active_bands_;
  bank.preamp = curve_.preamp;
  for (auto& c : bank.coeffs) c = BiquadCoeffs{};
  if (n == 0) return;
  std::vector<double> target(n), gain_db(n), centre(n);
  for (int i = 0; i < n; ++i) {
    centre[i] = EqualizerCentre(i);
    target[i] = 20.0 * std::log10(static_cast<double>(curve_.gains[i]));
    gain_db[i] = target[i];
  }
  // Interaction of the sections: dB at centre i of section j set to +1 dB.
  std::vector<double> interaction(n * n);
  for (int j = 0; j < n; ++j) {
    BiquadCoeffs unit = BiquadCoeffs::Peaking(rate_, centre[j], kBandQ, 1.0);
    for (int i = 0; i < n; ++i) interaction[i * n + j] = unit.MagnitudeDb(rate_, centre[i]);
  }
  // A section's response in dB is only roughly proportional to its gain, so one solution is not
  // exact. Each round measures the cascade, solves for the remaining error and corrects the gains,
  // stopping early once every centre is within 0.0001 dB.
  for (int round = 0; round < kSolveRounds; ++round) {
    for (int j = 0; j < n; ++j) bank.coeffs[j] = BiquadCoeffs::Peaking(rate_, centre[j], kBandQ, gain_db[j]);
    std::vector<double> error(n);
    double worst = 0;
    for (int i = 0; i < n; ++i) {
      double r = 0;
      for (int j = 0; j < n; ++j) r += bank.coeffs[j].MagnitudeDb(rate_, centre[i]);
      error[i] = target[i] - r;
      worst = std::max(worst, std::fabs(error[i]));
    }
    if (worst < 1e-4) break;
    Solve(interaction, error, n);
    for (int j = 0; j < n; ++j) gain_db[j] = std::clamp(gain_db[j] + error[j], -24.0, 24.0);
  }
  // The last round changes gain_db after its filters were built, so they are built once more.
  for (int j = 0; j < n; ++j) bank.coeffs[j] = BiquadCoeffs::Peaking(rate_, centre[j], kBandQ, gain_db[j]);
}

void Equalizer::SetCurve(const EqualizerCurve& curve) {
  // The chain passes the curve with every settings change while the equalizer is on; an equal one
  // must not restart the fade.
  if (curve == curve_) return;
  curve_ = curve;
  // The new filters start from the old ones' state, so only a small difference remains
  // to be faded over.
  int next = 1 - current_;
  // A change during a fade replaces the bank that was fading out and starts a full-length fade
  // from the current one.
  banks_[next].state = banks_[current_].state;
  Design(banks_[next]);
  current_ = next;
  fade_left_ = fade_length_;
}

double Equalizer::ResponseDb(double freq) const {
  const Bank& b = banks_[current_];
  double db = 20.0 * std::log10(b.preamp);
  // Sections in series multiply their responses, so their decibels add.
  for (int j = 0; j < active_bands_; ++j) db += b.coeffs[j].MagnitudeDb(rate_, freq);
  return db;
}

namespace {

// Left and right side by side, so one operation serves both channels.
typedef double Pair __attribute__((vector_size(16)));

// G sections in a row over interleaved stereo, in place. Each section's recursion is a
// chain of dependent multiply-adds, so one section alone leaves the processor waiting;
// here section k works on frame f - k while section 0 works on frame f, so the G chains
// run side by side. The arithmetic per section is unchanged.
template <int G>
void RunStereoSections(const BiquadCoeffs* c, std::array<BiquadState, 2>* state, double* buf, size_t frames) {
  Pair b0[G], b1[G], b2[G], a1[G], a2[G], z1[G], z2[G];
  for (int k = 0; k < G; ++k) {
    b0[k] = Pair{c[k].b0, c[k].b0};
    b1[k] = Pair{c[k].b1, c[k].b1};
    b2[k] = Pair{c[k].b2, c[k].b2};
    a1[k] = Pair{c[k].a1, c[k].a1};
    a2[k] = Pair{c[k].a2, c[k].a2};
    z1[k] = Pair{state[k][0].z1, state[k][1].z1};
    z2[k] = Pair{state[k][0].z2, state[k][1].z2};
  }
  auto section = [&](int k, size_t s) {
    Pair x;
    // Copied with memcpy because an array of doubles need not have the alignment that Pair
    // requires.
    std::memcpy(&x, &buf[2 * s], sizeof x);
    Pair y = b0[k] * x + z1[k];
    z1[k] = b1[k] * x - a1[k] * y + z2[k];
    z2[k] = b2[k] * x - a2[k] * y;
    std::memcpy(&buf[2 * s], &y, sizeof y);
  };
  // The last section lags G - 1 frames behind the first: 100 frames through four sections take 103
  // steps.
  const size_t steps = frames + G - 1;
  for (size_t f = 0; f < steps; ++f) {
    if (f >= static_cast<size_t>(G - 1) && f < frames) {
#pragma GCC unroll 8
      // In this middle part every section has a valid frame. Section k takes the frame that
      // section k - 1 finished one step earlier, so the cascade order holds.
      for (int k = 0; k < G; ++k) section(k, f - k);
    } else {
      // At the start and end some sections have no frame yet or none left. Blocks shorter than G
      // run entirely through here.
      for (int k = 0; k < G; ++k)
        if (f >= static_cast<size_t>(k) && f - k < frames) section(k, f - k);
    }
  }
  for (int k = 0; k < G; ++k) {
    state[k][0] = {z1[k][0], z2[k][0]};
    state[k][1] = {z1[k][1], z2[k][1]};
  }
}

}  // namespace

void Equalizer::RunBank(Bank& bank, const float* in, double* out, size_t frames) const {
  const int ch = channels_;
  const size_t n = frames * ch;
  for (size_t i = 0; i < n; ++i) out[i] = in[i] * bank.preamp;
  if (ch == 2) {
    int j = 0;
    // Groups of four run first and the switch takes the rest; ten active bands would go as 4, 4
    // and 2.
    for (; j + 4 <= active_bands_; j += 4) RunStereoSections<4>(&bank.coeffs[j], &bank.state[j], out, frames);
    switch (active_bands_ - j) {
      case 3: RunStereoSections<3>(&bank.coeffs[j], &bank.state[j], out, frames); break;
      case 2: RunStereoSections<2>(&bank.coeffs[j], &bank.state[j], out, frames); break;
      case 1: RunStereoSections<1>(&bank.coeffs[j], &bank.state[j], out, frames); break;
      default: break;
    }
    return;
  }
  // Mono runs one section at a time over the whole block and uses only the first channel's state.
  for (int j = 0; j < active_bands_; ++j) {
    const BiquadCoeffs c = bank.coeffs[j];
    BiquadState m = bank.state[j][0];
    for (size_t f = 0; f < frames; ++f) out[f] = m.Step(c, out[f]);
    bank.state[j][0] = m;
  }
}

void Equalizer::Process(float* buf, size_t frames) {
  const size_t n = frames * channels_;
  work_.resize(n);
  RunBank(banks_[current_], buf, work_.data(), frames);
  if (fade_left_ > 0) {
    old_work_.resize(n);
    // Both banks must filter the same input, so buf stays untouched until the final loop.
    RunBank(banks_[1 - current_], buf, old_work_.data(), frames);
    for (size_t f = 0; f < frames; ++f) {
      // The old bank's weight falls from 1 towards 0. If the fade ends within the block, the
      // remaining frames take the new bank alone.
      double w = fade_left_ > 0 ? static_cast<double>(fade_left_) / static_cast<double>(fade_length_) : 0.0;
      for (int c = 0; c < channels_; ++c) {
        size_t i = f * channels_ + c;
        work_[i] = old_work_[i] * w + work_[i] * (1.0 - w);
      }
      if (fade_left_ > 0) --fade_left_;
    }
  }
  for (size_t i = 0; i < n; ++i) buf[i] = static_cast<float>(work_[i]);
}

}  // namespace melodeck::engine
