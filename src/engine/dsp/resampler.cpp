#include "engine/dsp/resampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace melodeck::engine {
namespace {

constexpr int kPhases = 256;
constexpr int kZeroCrossings = 36;
constexpr double kBeta = 8.6;
constexpr double kCutoff = 0.462;  // middle of the transition band, in cycles per sample
constexpr double kMaxRatio = 4.0;
constexpr double kMaxHalfWidth = kZeroCrossings * kMaxRatio;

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
  table_scale_ = 0;
  SetRatio(ratio_);
  Reset();
}

void Resampler::SetRatio(double ratio) {
  if (!std::isfinite(ratio)) ratio = 1.0;
  ratio_ = std::clamp(ratio, 0.05, kMaxRatio);
  double scale = std::min(1.0, 1.0 / ratio_);
  if (scale != table_scale_) {
    table_scale_ = scale;
    int old_width = half_width_;
    BuildTable();
    // Keep the read position on the same input frame when the kernel widens or narrows.
    if (old_width != 0 && old_width != half_width_) {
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
    for (int k = 0; k < taps; ++k) row[k] = static_cast<float>(row[k] / sum);
  }
  return table;
}

void Resampler::Reset() {
  if (half_width_ == 0) BuildTable();
  for (auto& b : buf_) b.clear();
  for (int ch = 0; ch < channels_; ++ch) buf_[ch].assign(static_cast<size_t>(half_width_), 0.0f);
  pos_ = half_width_;
  buf_origin_ = -half_width_;
}

namespace {

// Dot product with eight independent partial sums, so the compiler can keep them in
// vector registers.
float Dot(const float* a, const float* b, int n) {
  float acc[8] = {};
  int k = 0;
  for (; k + 8 <= n; k += 8)
    for (int j = 0; j < 8; ++j) acc[j] += a[k + j] * b[k + j];
  float sum = 0;
  for (; k < n; ++k) sum += a[k] * b[k];
  for (float v : acc) sum += v;
  return sum;
}

}  // namespace

size_t Resampler::Produce(std::vector<float>& out, double stop) {
  const int taps = 2 * half_width_;
  const size_t frames = buf_[0].size();
  coeffs_.resize(static_cast<size_t>(taps));
  size_t produced = 0;
  while (true) {
    double ip = std::floor(pos_);
    size_t i = static_cast<size_t>(ip);
    if (i + half_width_ >= frames || pos_ >= stop) break;
    double frac = pos_ - ip;
    if (ratio_ == 1.0 && frac == 0.0) {
      for (int ch = 0; ch < channels_; ++ch) out.push_back(buf_[ch][i]);
    } else {
      double fp = frac * kPhases;
      int p = static_cast<int>(fp);
      float a = static_cast<float>(fp - p);
      const float* r0 = &table_[static_cast<size_t>(p) * taps];
      const float* r1 = r0 + taps;
      float* c = coeffs_.data();
      for (int k = 0; k < taps; ++k) c[k] = r0[k] + a * (r1[k] - r0[k]);
      size_t first = i + 1 - half_width_;
      for (int ch = 0; ch < channels_; ++ch) out.push_back(Dot(c, &buf_[ch][first], taps));
    }
    pos_ += ratio_;
    ++produced;
  }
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
  double real_end = static_cast<double>(buf_[0].size());
  for (int ch = 0; ch < channels_; ++ch) buf_[ch].insert(buf_[ch].end(), static_cast<size_t>(half_width_ + 1), 0.0f);
  return Produce(out, real_end);
}

}  // namespace melodeck::engine
