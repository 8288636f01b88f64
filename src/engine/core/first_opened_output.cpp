/*
 * Passes every call on to the one output that accepted the format. Open tries the choices in order
 * and records the index of the first success in chosen_. While nothing is chosen, calls do nothing
 * and report false or 0.
 */
#include "engine/core/output.h"

namespace melodeck::engine {

FirstOpenedOutput::FirstOpenedOutput(std::vector<std::unique_ptr<AudioOutput>> choices)
    : choices_(std::move(choices)) {}

bool FirstOpenedOutput::Open(const OutputFormat& format) {
  // Without this a former choice would stay open when another one wins this time.
  Close();
  for (size_t i = 0; i < choices_.size(); ++i) {
    if (choices_[i] && choices_[i]->Open(format)) {
      chosen_ = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

void FirstOpenedOutput::Close() {
  if (AudioOutput* out = active()) out->Close();
  chosen_ = -1;
}

bool FirstOpenedOutput::Write(const int16_t* pcm, size_t frames) {
  AudioOutput* out = active();
  return out && out->Write(pcm, frames);
}

int FirstOpenedOutput::TakeFinished() {
  AudioOutput* out = active();
  return out ? out->TakeFinished() : 0;
}

int64_t FirstOpenedOutput::PlayedFrames() {
  AudioOutput* out = active();
  return out ? out->PlayedFrames() : 0;
}

void FirstOpenedOutput::Pause() {
  if (AudioOutput* out = active()) out->Pause();
}

void FirstOpenedOutput::Resume() {
  if (AudioOutput* out = active()) out->Resume();
}

void FirstOpenedOutput::Reset() {
  if (AudioOutput* out = active()) out->Reset();
}

void FirstOpenedOutput::Wait(int timeout_ms) {
  if (AudioOutput* out = active()) out->Wait(timeout_ms);
}

void FirstOpenedOutput::Wake() {
  // Reads choices_ alone, as chosen_ may be changing in Open on another thread.
  for (auto& choice : choices_)
    if (choice) choice->Wake();
}

}  // namespace melodeck::engine
