// Sound settings shared by the engine benchmarks.
#pragma once

#include "engine/dsp/chain.h"

namespace melodeck::engine {

// Everything at once: equalizer, all four effects, resampling at 107 %, volume and pan.
inline SoundSettings EverythingOn() {
  SoundSettings s;
  s.eq_on = true;
  for (int k = 0; k < kEqBands; ++k) s.eq.gains[k] = k % 2 ? 1.3f : 0.8f;
  s.techno = 2;
  s.crystal = s.wide = s.vocal = true;
  s.speed = 107;
  s.volume = 90;
  s.pan = 20;
  return s;
}

}  // namespace melodeck::engine
