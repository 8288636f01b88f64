/*
 * Resamples float frames, then applies the effects, gain and limiter in place to the part just
 * appended to the caller's vector. Process and Flush share ProcessTail for everything after the
 * resampler. SetSettings mostly sets targets, and the fades and gain ramps advance only as frames
 * pass through, while Reset jumps them to their ends. Configure has to come before audio, since it
 * gives the stages their rate and channel count and sets the ramp lengths.
 */
#include "engine/dsp/chain.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace melodeck::engine {

void PanGains(float pan, double* left, double* right) {
  double p = std::isfinite(pan) ? std::clamp(static_cast<double>(pan), -100.0, 100.0) : 0.0;
  // The centre must be exactly 1, which the rounded cosine may miss, because ProcessTail compares
  // the gains with 1.0 to skip the gain loop.
  if (p == 0) {
    *left = *right = 1.0;
    return;
  }
  // Pan 50 gives theta = 0.75 * pi / 2, so left is about 0.541 and right about 1.307.
  double theta = (p + 100.0) / 200.0 * std::numbers::pi / 2;
  *left = std::numbers::sqrt2 * std::cos(theta);
  *right = std::numbers::sqrt2 * std::sin(theta);
}

float SoftLimit(float x) {
  constexpr float kKnee = 0.891f;
  float a = std::fabs(x);
  // The negated comparison also catches NaN, which becomes 0. Infinity goes on to the tanh, which
  // levels off at 1.
  if (!(a > kKnee)) return std::isfinite(x) ? x : 0.0f;
  // The tanh has slope 1 at the knee, so the curve joins without a corner. An input of 1.0 gives
  // 0.891 + 0.109 * tanh(1), about 0.974.
  float y = kKnee + (1.0f - kKnee) * std::tanh((a - kKnee) / (1.0f - kKnee));
  return x < 0 ? -y : y;
}

void FloatToPcm16(const float* in, int16_t* out, size_t samples) {
  // Rounds to nearest, halves to even, as the decoders' own conversion does, so that a
  // neutral chain writes exactly what the decoder alone would.
  size_t i = 0;
#if defined(__SSE2__)
  const __m128 scale = _mm_set1_ps(32768.0f), hi = _mm_set1_ps(32767.0f), lo = _mm_set1_ps(-32768.0f);
  for (; i + 8 <= samples; i += 8) {
    __m128 a = _mm_mul_ps(_mm_loadu_ps(in + i), scale);
    __m128 b = _mm_mul_ps(_mm_loadu_ps(in + i + 4), scale);
    // NaN becomes 0; min/max then clamp (they pass the finite operand through).
    a = _mm_max_ps(_mm_min_ps(_mm_and_ps(a, _mm_cmpord_ps(a, a)), hi), lo);
    b = _mm_max_ps(_mm_min_ps(_mm_and_ps(b, _mm_cmpord_ps(b, b)), hi), lo);
    // Both this conversion and lrintf below follow the current rounding mode, so vector and scalar
    // samples round alike. The pack keeps the order: a fills the first four outputs, b the next
    // four.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(_mm_cvtps_epi32(a), _mm_cvtps_epi32(b)));
  }
#endif
  // Handles the up to seven samples left over, or all of them without SSE2.
  for (; i < samples; ++i) {
    float v = in[i] * 32768.0f;
    // NaN has to go first, as std::clamp would let it through to the integer conversion.
    if (std::isnan(v)) v = 0.0f;
    v = std::clamp(v, -32768.0f, 32767.0f);
    out[i] = static_cast<int16_t>(std::lrintf(v));
  }
}

void SoundChain::Configure(int rate, int channels) {
  rate_ = rate > 0 ? rate : 44100;
  input_rate_ = rate_;
  channels_ = std::clamp(channels, 1, 2);
  // 10 ms of frames, 441 at 44100 Hz. The floor of 16 keeps the ramp steps finite at very low
  // rates.
  ramp_length_ = std::max<size_t>(16, static_cast<size_t>(rate_ / 100));
  warm_length_ = 2 * ramp_length_;
  resampler_.Configure(channels_);
  eq_.Configure(rate_, channels_);
  techno_.Configure(rate_, channels_, settings_.techno);
  crystal_.Configure(rate_, channels_);
  wide_.Configure(channels_);
  vocal_.Configure(rate_, channels_);
  // Settings are applied again because pan and the stereo effects depend on the channel count.
  // SetSettings sees no change of techno level here, which is why techno_ is configured above.
  SoundSettings s = settings_;
  SetSettings(s);
  Reset();
}

void SoundChain::SetInputRate(int rate) {
  if (rate > 0 && rate != input_rate_) {
    input_rate_ = rate;
    UpdateRatio();
  }
}

void SoundChain::UpdateRatio() {
  double speed = std::isfinite(settings_.speed) ? std::clamp(settings_.speed, 10.0f, 300.0f) : 100.0f;
  // Input frames consumed per output frame: speed 150 with 48000 Hz in and 44100 Hz out gives
  // about 1.633.
  double ratio = speed / 100.0 * input_rate_ / rate_;
  // Runs only on a return to exactly 1, and before SetRatio, because the test reads the previous
  // ratio.
  if (ratio == 1.0 && resampler_.ratio() != 1.0) resampler_.SnapToFrame();
  resampler_.SetRatio(ratio);
}

// A stage that is fading out still counts through its running flag, so the limiter stays until the
// stage has gone.
bool SoundChain::NeedsHeadroom() const {
  return gain_target_[0] > 1.0 || gain_target_[1] > 1.0 || eq_fade_.target || techno_fade_.target ||
         crystal_fade_.target || wide_fade_.target || vocal_fade_.target || eq_fade_.running ||
         techno_fade_.running || crystal_fade_.running || wide_fade_.running || vocal_fade_.running;
}

void SoundChain::SetSettings(const SoundSettings& s) {
  // Compared before settings_ is overwritten, or the change would be lost.
  bool techno_level_changed = s.techno != settings_.techno;
  settings_ = s;
  UpdateRatio();
  eq_fade_.target = s.eq_on && !s.eq.IsFlat();
  // When the equalizer goes off or flat, the old curve stays loaded so that the fade-out continues
  // the same sound. Techno level 0 likewise keeps its last filters.
  if (eq_fade_.target) eq_.SetCurve(s.eq);
  techno_fade_.target = s.techno > 0;
  if (techno_level_changed && s.techno > 0) techno_.Configure(rate_, channels_, s.techno);
  bool stereo = channels_ == 2;
  crystal_fade_.target = s.crystal;
  wide_fade_.target = s.wide && stereo;
  vocal_fade_.target = s.vocal && stereo;

  double g = std::isfinite(s.volume) ? std::clamp(static_cast<double>(s.volume), 0.0, 1000.0) / 100.0 : 1.0;
  double l = 1, r = 1;
  if (stereo) PanGains(s.pan, &l, &r);
  double target[2] = {g * l, g * r};
  if (!stereo) target[0] = target[1] = g;
  // Repeating the same settings must not restart a ramp under way. A new target starts from the
  // current gain, so a change in mid-ramp makes no jump.
  if (target[0] != gain_target_[0] || target[1] != gain_target_[1]) {
    for (int ch = 0; ch < 2; ++ch) {
      gain_target_[ch] = target[ch];
      gain_step_[ch] = (target[ch] - gain_[ch]) / static_cast<double>(ramp_length_);
    }
    gain_left_ = ramp_length_;
  }
  limit_target_ = NeedsHeadroom() ? 1.0f : 0.0f;
}

void SoundChain::Reset() {
  resampler_.Reset();
  eq_.Reset();
  techno_.Reset();
  crystal_.Reset();
  vocal_.Reset();
  for (Fade* f : {&eq_fade_, &techno_fade_, &crystal_fade_, &wide_fade_, &vocal_fade_}) {
    // A fresh start (new song or a seek) begins with the stages fully on: the signal
    // starts here too, so there is nothing to fade from.
    f->running = f->target;
    f->warm_left = 0;
    f->weight = f->target ? 1.0f : 0.0f;
  }
  for (int ch = 0; ch < 2; ++ch) gain_[ch] = gain_target_[ch];
  gain_left_ = 0;
  limit_weight_ = limit_target_;
}

// Mixes one stage in or out. An idle stage costs nothing; one switched on is reset, warmed up
// unheard, then faded in. One switched on again during its fade-out climbs back from its present
// weight without a new warm-up.
template <typename Stage>
void SoundChain::RunStage(Stage& stage, Fade& fade, float* buf, size_t frames) {
  if (!fade.running) {
    if (!fade.target) return;
    stage.Reset();
    fade.running = true;
    fade.warm_left = warm_length_;
    fade.weight = 0;
  }
  const size_t n = frames * channels_;
  // Fully on, so the stage can work in place without the dry copy.
  if (fade.target && fade.weight == 1.0f && fade.warm_left == 0) {
    stage.Process(buf, frames);
    return;
  }
  scratch_.assign(buf, buf + n);
  stage.Process(scratch_.data(), frames);
  const float step = 1.0f / static_cast<float>(ramp_length_);
  for (size_t f = 0; f < frames; ++f) {
    if (fade.warm_left > 0) {
      --fade.warm_left;
      // Switched off during warm-up, the frame falls through with weight 0, so nothing is heard
      // and the stage stops after this block.
      if (fade.target) continue;
    }
    fade.weight = fade.target ? std::min(1.0f, fade.weight + step) : std::max(0.0f, fade.weight - step);
    for (int ch = 0; ch < channels_; ++ch) {
      size_t i = f * channels_ + ch;
      buf[i] += fade.weight * (scratch_[i] - buf[i]);
    }
  }
  if (!fade.target && fade.weight == 0.0f) {
    fade.running = false;
    fade.warm_left = 0;
  }
}

void SoundChain::ProcessTail(float* buf, size_t frames) {
  RunStage(eq_, eq_fade_, buf, frames);
  RunStage(techno_, techno_fade_, buf, frames);
  RunStage(crystal_, crystal_fade_, buf, frames);
  RunStage(wide_, wide_fade_, buf, frames);
  RunStage(vocal_, vocal_fade_, buf, frames);

  const bool unity = gain_left_ == 0 && gain_[0] == 1.0 && gain_[1] == 1.0;
  if (!unity) {
    for (size_t f = 0; f < frames; ++f) {
      if (gain_left_ > 0) {
        if (--gain_left_ == 0) {
          // Assigning the target on the last step removes the rounding error of the summed steps,
          // which lets the unity test succeed later.
          gain_[0] = gain_target_[0];
          gain_[1] = gain_target_[1];
        } else {
          gain_[0] += gain_step_[0];
          gain_[1] += gain_step_[1];
        }
      }
      for (int ch = 0; ch < channels_; ++ch) {
        float& s = buf[f * channels_ + ch];
        s = static_cast<float>(s * gain_[ch]);
      }
    }
  }
  // Evaluated again after the stages, since a fade-out that ended in this block may have removed
  // the last need for the limiter.
  limit_target_ = NeedsHeadroom() ? 1.0f : 0.0f;
  if (limit_weight_ == 0.0f && limit_target_ == 0.0f) return;
  const float step = 1.0f / static_cast<float>(ramp_length_);
  for (size_t f = 0; f < frames; ++f) {
    if (limit_weight_ != limit_target_)
      limit_weight_ = limit_target_ > limit_weight_ ? std::min(1.0f, limit_weight_ + step)
                                                    : std::max(0.0f, limit_weight_ - step);
    for (int ch = 0; ch < channels_; ++ch) {
      float& s = buf[f * channels_ + ch];
      s += limit_weight_ * (SoftLimit(s) - s);
    }
  }
}

size_t SoundChain::Process(const float* in, size_t frames, std::vector<float>& out) {
  // Kept as an index because the resampler's appending may reallocate out.
  size_t start = out.size();
  size_t produced = resampler_.Process(in, frames, out);
  ProcessTail(out.data() + start, produced);
  return produced;
}

size_t SoundChain::Flush(std::vector<float>& out) {
  size_t start = out.size();
  size_t produced = resampler_.Flush(out);
  ProcessTail(out.data() + start, produced);
  return produced;
}

}  // namespace melodeck::engine
