// The whole sound chain between the decoder and the output:
//   varispeed resampler -> equalizer -> Techno Enhancer -> Crystalizer -> Wide Stereo
//   -> Vocal Reducer -> volume and pan -> soft limiter
// Every change is ramped: volume and pan move linearly over 10 ms; an effect or the
// equalizer that is switched on first runs silently for 20 ms (so its filters have
// settled) and then fades in over 10 ms; switched off it fades out over 10 ms.
// With everything neutral (volume 100 %, pan 0, speed 100 %, effects off, equalizer
// off or flat) the chain hands its input through unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/dsp/effects.h"
#include "engine/dsp/equalizer.h"
#include "engine/dsp/resampler.h"

namespace melodeck::engine {

struct SoundSettings {
  float volume = 100;  // percent: global volume x song volume / 100
  float pan = 0;       // -100 (left) ... +100 (right)
  float speed = 100;   // percent: global speed x song speed / 100; clamped to 10 ... 300
  bool eq_on = false;
  EqualizerCurve eq;
  int techno = 0;      // level; 0 off
  bool crystal = false;
  bool wide = false;
  bool vocal = false;
};

// Pan law: constant power, unity at the centre. theta = (pan + 100) / 200 * pi / 2,
// left = sqrt(2) cos(theta), right = sqrt(2) sin(theta); fully to one side that side
// is +3 dB and the other silent.
void PanGains(float pan, double* left, double* right);

// Soft limiter: unchanged up to 0.891 (-1 dBFS), then a tanh knee that approaches but
// never reaches full scale, so loud settings compress instead of wrapping or clipping.
float SoftLimit(float x);

// Float -1 ... 1 to 16-bit PCM (x 32768, rounded, clamped).
void FloatToPcm16(const float* in, int16_t* out, size_t samples);

class SoundChain {
 public:
  // rate: the sampling rate of both the decoded input and the output.
  void Configure(int rate, int channels);
  int rate() const { return rate_; }
  int channels() const { return channels_; }
  // When the decoded stream changes its rate mid-way, the resampler absorbs it.
  void SetInputRate(int rate);
  void SetSettings(const SoundSettings& settings);
  // Starts afresh (a seek): resampler history and filter states are cleared, ramps
  // jump to their targets.
  void Reset();

  // Runs decoded frames through the chain and appends the resulting frames to out.
  size_t Process(const float* in, size_t frames, std::vector<float>& out);
  // Appends the resampler's tail once the input has ended.
  size_t Flush(std::vector<float>& out);
  // Input frame (since Reset) that the next output frame comes from.
  double InputPosition() const { return resampler_.InputPosition(); }
  // Output frames per input frame.
  double OutputPerInput() const { return 1.0 / resampler_.ratio(); }

 private:
  struct Fade {
    bool target = false;
    bool running = false;
    size_t warm_left = 0;
    float weight = 0;
  };
  template <typename Stage>
  void RunStage(Stage& stage, Fade& fade, float* buf, size_t frames);
  void UpdateRatio();
  void ProcessTail(float* buf, size_t frames);
  bool NeedsHeadroom() const;

  int rate_ = 44100;
  int input_rate_ = 44100;
  int channels_ = 2;
  SoundSettings settings_;
  Resampler resampler_;
  Equalizer eq_;
  TechnoEnhancer techno_;
  Crystalizer crystal_;
  WideStereo wide_;
  VocalReducer vocal_;
  Fade eq_fade_, techno_fade_, crystal_fade_, wide_fade_, vocal_fade_;
  size_t ramp_length_ = 441;
  size_t warm_length_ = 882;
  // Gains: current values, per-sample steps and samples left on the ramp.
  double gain_[2] = {1, 1};
  double gain_target_[2] = {1, 1};
  double gain_step_[2] = {0, 0};
  size_t gain_left_ = 0;
  float limit_weight_ = 0;
  float limit_target_ = 0;
  std::vector<float> scratch_;
};

}  // namespace melodeck::engine
