// Varispeed resampler: reads the input at `ratio` input frames per output frame, like a
// tape running faster or slower (pitch follows). Windowed-sinc interpolation (Kaiser,
// beta 8.6, 36 zero crossings each side) from a table of 256 phases with linear
// interpolation between them. When reading faster than real time the kernel's cut-off
// follows 1/ratio so nothing above the output's Nyquist folds back; images and aliases
// stay more than 80 dB down, the pass band reaches 0.42 x the output rate.
// At ratio 1 on a whole-sample position the input is copied unchanged.
// A ratio that is a fraction with a small denominator q (every speed in whole percent)
// visits only q positions between input frames: their kernels are interpolated once
// and kept, so each output costs just the dot products.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace melodeck::engine {

class Resampler {
 public:
  void Configure(int channels);
  // Input frames per output frame (clamped to 0.05 ... 4).
  void SetRatio(double ratio);
  double ratio() const { return ratio_; }
  // Forgets everything: the next input frame is frame 0.
  void Reset();

  // Appends input frames; then produces as many output frames as the input allows,
  // appending them to out. Returns the number of frames produced.
  size_t Process(const float* in, size_t frames, std::vector<float>& out);
  // Produces what remains once the input has ended (the tail of the last frames).
  size_t Flush(std::vector<float>& out);
  // Input frame position (since Reset) of the next output frame.
  double InputPosition() const { return buf_origin_ + pos_; }
  // Puts the read position back on a whole input frame (the nearest), so that ratio 1
  // copies again; used when the speed returns to 100 %.
  void SnapToFrame() { pos_ = std::round(pos_); }

 private:
  void BuildTable();
  static std::vector<float> MakeTable(double scale, int half_width);
  size_t Produce(std::vector<float>& out, double stop);
  void InterpolateRow(double frac, float* row) const;
  const float* CachedRow(int k);

  int channels_ = 2;
  double ratio_ = 1.0;
  double table_scale_ = 0;  // cut-off factor the table was built for
  int half_width_ = 0;      // taps each side, in input frames
  std::vector<float> table_;  // (phases + 1) rows of 2 * half_width_ taps
  std::vector<float> buf_[2];  // input per channel
  std::vector<float> coeffs_;  // the kernel for the current output
  int period_ = 0;             // q when the ratio is a fraction with denominator q; 0 otherwise
  std::vector<float> rows_;    // kernels for the positions k / q, built on first use
  std::vector<char> row_ready_;
  double pos_ = 0;            // position of the next output within buf_
  double buf_origin_ = 0;     // input frame index of buf_[0] (negative: leading silence)
};

}  // namespace melodeck::engine
