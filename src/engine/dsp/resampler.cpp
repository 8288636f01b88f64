/*
 * Reads audio at a fractional step by sliding a windowed-sinc kernel over buffered input. SetRatio
 * picks the kernel's cut-off and width and rebuilds the table when they change; Process appends
 * input, Flush appends closing silence, and both hand over to Produce, which emits frames until
 * the kernel would run past the buffer. When frames are added or dropped at the front, pos_ and
 * buf_origin_ move by opposite amounts, so their sum remains the position in the input stream.
 * Configure has to come before audio is fed, because it sets up the table and the leading silence.
 */
#include "engine/dsp/resampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace melodeck::engine {
namespace {

constexpr int kPhases = 256;
constexpr int kZeroCrossings = 36;
constexpr double kBeta = 8.6;
constexpr double kCutoff = 0.462;  // middle of the transition band, in cycles per sample
constexpr double kMaxRatio = 4.0;
constexpr double kMaxHalfWidth = kZeroCrossings * kMaxRatio;
// Largest denominator whose kernels are kept (q rows of up to ~80 taps stay in cache).
constexpr int kMaxPeriod = 400;

// q when ratio is a fraction n / q with q <= kMaxPeriod, else 0.
int RatioPeriod(double ratio) {
  // Denominators are tried upwards, so the smallest one wins: 1.07 gives 100 and 2.5 gives 2. The
  // tolerance grows with q, which amounts to the ratio lying within 1e-9 of n / q.
  for (int q = 1; q <= kMaxPeriod; ++q) {
    double n = ratio * q;
    if (std::fabs(n - std::round(n)) < 1e-9 * q) return q;
  }
  return 0;
}

// Sums the power series of the modified Bessel function of order zero until a term no longer
// matters in double precision.
double BesselI0(double x) {
  double sum = 1, term = 1, q = x * x / 4;
  for (int k = 1; k < 64; ++k) {
    term *= q / (static_cast<double>(k) * k);
    sum += term;
    if (term < sum * 1e-16) break;
  }
  return sum;
}

}  // namespace

void Resampler::Configure(int channels) {
  channels_ = std::clamp(channels, 1, 2);
  // Zero matches no real scale, so SetRatio rebuilds the table and clears the kept rows even if
  // the ratio is unchanged.
  table_scale_ = 0;
  SetRatio(ratio_);
  Reset();
}

void Resampler::SetRatio(double ratio) {
  if (!std::isfinite(ratio)) ratio = 1.0;
  ratio = std::clamp(ratio, 0.05, kMaxRatio);
  if (ratio != ratio_ || half_width_ == 0) {
    ratio_ = ratio;
    period_ = RatioPeriod(ratio_);
    row_ready_.assign(static_cast<size_t>(period_), 0);
  }
  double scale = std::min(1.0, 1.0 / ratio_);
  if (scale != table_scale_) {
    // The kept rows were interpolated from the old table and have its width, so they can't be used
    // any more.
    row_ready_.assign(static_cast<size_t>(period_), 0);
    table_scale_ = scale;
    int old_width = half_width_;
    BuildTable();
    // Keep the read position on the same input frame when the kernel widens or narrows.
    if (old_width != 0 && old_width != half_width_) {
      // Going from ratio 1 to 2 right after Reset widens 36 to 72 with pos_ at 36: 36 zeros go in
      // front, pos_ becomes 72 and buf_origin_ goes from -36 to -72, so the sum stays 0.
      double missing = half_width_ - pos_;
      if (missing > 0) {
        size_t n = static_cast<size_t>(std::ceil(missing));
        for (int ch = 0; ch < channels_; ++ch) buf_[ch].insert(buf_[ch].begin(), n, 0.0f);
        buf_origin_ -= static_cast<double>(n);
        pos_ += static_cast<double>(n);
      }
    }
  }
}

void Resampler::BuildTable() {
  half_width_ = static_cast<int>(std::ceil(kZeroCrossings / table_scale_));
  // The table for real-time and slower speeds is the common case: built once and shared.
  if (table_scale_ == 1.0) {
    static const std::vector<float> shared = MakeTable(1.0, half_width_);
    table_ = shared;
  } else {
    table_ = MakeTable(table_scale_, half_width_);
  }
}

std::vector<float> Resampler::MakeTable(double scale, int half_width) {
  const int taps = 2 * half_width;
  // There is one row more than there are phases, so that interpolation from the last phase has a
  // right-hand neighbour.
  std::vector<float> table(static_cast<size_t>(kPhases + 1) * taps, 0.0f);
  const double fc = kCutoff * scale;
  const double i0b = BesselI0(kBeta);
  for (int p = 0; p <= kPhases; ++p) {
    double frac = static_cast<double>(p) / kPhases;
    double sum = 0;
    float* row = &table[static_cast<size_t>(p) * taps];
    for (int k = 0; k < taps; ++k) {
      // Tap k weighs input frame (i - half_width + 1 + k) for an output at i + frac.
      double t = (k - half_width + 1) - frac;
      double x = t / half_width;
      double w = std::fabs(x) >= 1 ? 0.0 : BesselI0(kBeta * std::sqrt(1 - x * x)) / i0b;
      double arg = 2 * fc * t;
      double sinc = std::fabs(arg) < 1e-12 ? 1.0 : std::sin(std::numbers::pi * arg) / (std::numbers::pi * arg);
      double h = 2 * fc * sinc * w;
      row[k] = static_cast<float>(h);
      sum += h;
    }
    // Makes the taps of each phase add up to 1. Otherwise a constant input would come out at a
    // level that varies with the fractional position.
    for (int k = 0; k < taps; ++k) row[k] = static_cast<float>(row[k] / sum);
  }
  return table;
}

void Resampler::Reset() {
  if (half_width_ == 0) BuildTable();
  for (auto& b : buf_) b.clear();
  // Half a kernel of silence lets the first output be centred on input frame 0 with its left-hand
  // taps inside the buffer.
  for (int ch = 0; ch < channels_; ++ch) buf_[ch].assign(static_cast<size_t>(half_width_), 0.0f);
  pos_ = half_width_;
  buf_origin_ = -half_width_;
}

namespace {

// Dot products of one kernel with both channels' input at once.
void DotStereo(const float* c, const float* l, const float* r, int n, float* out_l, float* out_r) {
  int k = 0;
  float sl = 0, sr = 0;
#if defined(__SSE2__)
  __m128 al0 = _mm_setzero_ps(), al1 = _mm_setzero_ps(), ar0 = _mm_setzero_ps(), ar1 = _mm_setzero_ps();
  // Takes eight taps a turn and leaves the rest to the scalar loop below: at ratio 1.07 the kernel
  // has 78 taps, so nine turns and six left over.
  for (; k + 8 <= n; k += 8) {
    const __m128 c0 = _mm_loadu_ps(c + k), c1 = _mm_loadu_ps(c + k + 4);
    al0 = _mm_add_ps(al0, _mm_mul_ps(c0, _mm_loadu_ps(l + k)));
    al1 = _mm_add_ps(al1, _mm_mul_ps(c1, _mm_loadu_ps(l + k + 4)));
    ar0 = _mm_add_ps(ar0, _mm_mul_ps(c0, _mm_loadu_ps(r + k)));
    ar1 = _mm_add_ps(ar1, _mm_mul_ps(c1, _mm_loadu_ps(r + k + 4)));
  }
  float tl[4], tr[4];
  _mm_storeu_ps(tl, _mm_add_ps(al0, al1));
  _mm_storeu_ps(tr, _mm_add_ps(ar0, ar1));
  sl = (tl[0] + tl[1]) + (tl[2] + tl[3]);
  sr = (tr[0] + tr[1]) + (tr[2] + tr[3]);
#endif
  for (; k < n; ++k) {
    sl += c[k] * l[k];
    sr += c[k] * r[k];
  }
  *out_l = sl;
  *out_r = sr;
}

// Running mono through the stereo routine keeps the order of additions, and so the rounding, the
// same as for a stereo channel.
float Dot(const float* c, const float* a, int n) {
  float out, unused;
  DotStereo(c, a, a, n, &out, &unused);
  return out;
}

}  // namespace

void Resampler::InterpolateRow(double frac, float* row) const {
  const int taps = 2 * half_width_;
  double fp = frac * kPhases;
  // A frac of 0.3 gives fp 76.8, so rows 76 and 77 are mixed with a = 0.8. The cap keeps r1 inside
  // the table.
  int p = std::min(static_cast<int>(fp), kPhases - 1);
  float a = static_cast<float>(fp - p);
  const float* r0 = &table_[static_cast<size_t>(p) * taps];
  const float* r1 = r0 + taps;
  for (int k = 0; k < taps; ++k) row[k] = r0[k] + a * (r1[k] - r0[k]);
}

const float* Resampler::CachedRow(int k) {
  const size_t taps = static_cast<size_t>(2 * half_width_);
  // The storage only grows; row_ready_ tells which rows are valid for the present ratio and table.
  // Making room for the whole period at once means the rows don't move while the ratio stays.
  if (rows_.size() < static_cast<size_t>(period_) * taps) rows_.resize(static_cast<size_t>(period_) * taps);
  float* row = &rows_[static_cast<size_t>(k) * taps];
  if (!row_ready_[static_cast<size_t>(k)]) {
    InterpolateRow(static_cast<double>(k) / period_, row);
    row_ready_[static_cast<size_t>(k)] = 1;
  }
  return row;
}

size_t Resampler::Produce(std::vector<float>& out, double stop) {
  const int taps = 2 * half_width_;
  const size_t frames = buf_[0].size();
  coeffs_.resize(static_cast<size_t>(taps));
  // On one of the ratio's q positions, the read position steps in whole q-ths (input
  // frame gi plus gk / q): exact, so it never drifts off the kept kernels.
  bool grid = false;
  int64_t gi = 0;
  int gk = 0, step = 0;
  const double inv_period = period_ > 0 ? 1.0 / period_ : 0.0;
  if (period_ > 0) {
    double ip = std::floor(pos_);
    double fk = (pos_ - ip) * period_;
    double k = std::round(fk);
    if (std::fabs(fk - k) < 1e-6) {
      grid = true;
      gi = static_cast<int64_t>(ip);
      gk = static_cast<int>(k);
      // Rounding can reach the period itself when pos_ lies a hair below a whole frame; that is
      // position 0 of the next frame.
      if (gk >= period_) {
        gk -= period_;
        ++gi;
      }
      // Ratio 1.07 gives 107 hundredths: after frame 36 + 0/100 the next position is 37 + 7/100.
      step = static_cast<int>(std::llround(ratio_ * period_));
    }
  }
  size_t produced = 0;
  while (true) {
    size_t i;
    double frac, pos;
    if (grid) {
      i = static_cast<size_t>(gi);
      frac = gk * inv_period;
      pos = static_cast<double>(gi) + frac;
    } else {
      double ip = std::floor(pos_);
      i = static_cast<size_t>(ip);
      frac = pos_ - ip;
      pos = pos_;
    }
    // The last tap reads frame i + half_width_, so that frame must already be in the buffer.
    if (i + half_width_ >= frames || pos >= stop) break;
    // The kernel's cut-off lies below Nyquist, so filtering would alter the input even at frac 0;
    // hence the plain copy.
    if (ratio_ == 1.0 && frac == 0.0) {
      for (int ch = 0; ch < channels_; ++ch) out.push_back(buf_[ch][i]);
    } else {
      const float* c;
      if (grid) {
        c = CachedRow(gk);
      } else {
        InterpolateRow(frac, coeffs_.data());
        c = coeffs_.data();
      }
      size_t first = i + 1 - half_width_;
      if (channels_ == 2) {
        float l, r;
        DotStereo(c, &buf_[0][first], &buf_[1][first], taps, &l, &r);
        out.push_back(l);
        out.push_back(r);
      } else {
        out.push_back(Dot(c, &buf_[0][first], taps));
      }
    }
    if (grid) {
      gk += step;
      while (gk >= period_) {
        gk -= period_;
        ++gi;
      }
    } else {
      pos_ += ratio_;
    }
    ++produced;
  }
  if (grid) pos_ = static_cast<double>(gi) + gk * inv_period;
  // Drop input no longer needed by any later output.
  // Enough history stays for the widest kernel, so a speed change never reads zeros.
  size_t keep_from = static_cast<size_t>(std::max(0.0, std::floor(pos_) - kMaxHalfWidth));
  keep_from = std::min(keep_from, frames);
  if (keep_from > 0) {
    for (int ch = 0; ch < channels_; ++ch)
      buf_[ch].erase(buf_[ch].begin(), buf_[ch].begin() + static_cast<ptrdiff_t>(keep_from));
    pos_ -= static_cast<double>(keep_from);
    buf_origin_ += static_cast<double>(keep_from);
  }
  return produced;
}

size_t Resampler::Process(const float* in, size_t frames, std::vector<float>& out) {
  for (int ch = 0; ch < channels_; ++ch) {
    std::vector<float>& b = buf_[ch];
    size_t at = b.size();
    b.resize(at + frames);
    for (size_t f = 0; f < frames; ++f) b[at + f] = in[f * channels_ + ch];
  }
  return Produce(out, 1e300);
}

size_t Resampler::Flush(std::vector<float>& out) {
  // Taken before the padding goes in: the zeros only feed the right-hand side of the kernel, and
  // no output is placed at or after the end of the real input. They stay in the buffer, so a new
  // stream needs Reset first.
  double real_end = static_cast<double>(buf_[0].size());
  for (int ch = 0; ch < channels_; ++ch) buf_[ch].insert(buf_[ch].end(), static_cast<size_t>(half_width_ + 1), 0.0f);
  return Produce(out, real_end);
}

}  // namespace melodeck::engine
