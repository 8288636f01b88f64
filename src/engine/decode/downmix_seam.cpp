/*
 * Folds three to eight planar channels to interleaved stereo in one pass: the channel count
 * selects which planes feed each side, a common scale follows from that choice, and every frame is
 * then summed and scaled.
 */
#include "engine/decode/downmix_seam.h"

namespace melodeck::decode {

// Centre and surrounds at -3 dB, the LFE left out, each side scaled so that
// full-scale input cannot clip.
void DownmixToStereo(const float* const* planar, int channels, size_t frames, float* stereo) {
  constexpr float k = 0.70710678f;
  // An index of -1 means the layout has no such channel.
  struct Layout {
    int centre = -1, back_centre = -1;
    int left_extra[2] = {-1, -1}, right_extra[2] = {-1, -1};
  } l;
  switch (channels) {
    case 3: l.centre = 2; break;
    case 4: l.left_extra[0] = 2; l.right_extra[0] = 3; break;
    case 5: l.centre = 2; l.left_extra[0] = 3; l.right_extra[0] = 4; break;
    case 6: l.centre = 2; l.left_extra[0] = 4; l.right_extra[0] = 5; break;
    case 7: l.centre = 2; l.back_centre = 4; l.left_extra[0] = 5; l.right_extra[0] = 6; break;
    // Every count not listed lands here and reads planes up to 7, so the caller must keep to 3 to
    // 8.
    default:  // 8
      l.centre = 2;
      l.left_extra[0] = 4; l.right_extra[0] = 5;
      l.left_extra[1] = 6; l.right_extra[1] = 7;
      break;
  }
  // Counting the left side is enough, as both sides have equally many extras. Seven channels give
  // 1 + 3 * 0.707 = 3.121, a scale of about 0.32.
  float side_sum = 1.0f;
  if (l.centre >= 0) side_sum += k;
  if (l.back_centre >= 0) side_sum += k;
  for (int e : l.left_extra) if (e >= 0) side_sum += k;
  const float scale = 1.0f / side_sum;
  for (size_t i = 0; i < frames; ++i) {
    float shared = 0;
    if (l.centre >= 0) shared += k * planar[l.centre][i];
    if (l.back_centre >= 0) shared += k * planar[l.back_centre][i];
    float left = planar[0][i] + shared, right = planar[1][i] + shared;
    for (int e : l.left_extra) if (e >= 0) left += k * planar[e][i];
    for (int e : l.right_extra) if (e >= 0) right += k * planar[e][i];
    stereo[2 * i] = left * scale;
    stereo[2 * i + 1] = right * scale;
  }
}

}  // namespace melodeck::decode
