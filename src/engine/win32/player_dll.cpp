// PLAYER.DLL: the three entry points the player resolves by name.
#include <windows.h>

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/win32/audio_client_output.h"
#include "engine/win32/decoder_binding.h"
#include "engine/win32/waveout_output.h"
#include "engine/win32/window_notifier.h"

using melodeck::engine::Engine;

namespace {

melodeck::engine::WindowNotifier* g_notifier = nullptr;
Engine* g_engine = nullptr;

Engine& TheEngine() {
  if (!g_engine) {
    g_notifier = new melodeck::engine::WindowNotifier();
    melodeck::engine::EnginePlatform p;
    p.open_decoder = melodeck::engine::BoundDecoders();
    p.make_device_output = [](int device) -> std::unique_ptr<melodeck::engine::AudioOutput> {
      // The shared-mode endpoint when the system has it; wave-out otherwise.
      std::vector<std::unique_ptr<melodeck::engine::AudioOutput>> choices;
      choices.push_back(std::make_unique<melodeck::engine::AudioClientOutput>(device));
      choices.push_back(std::make_unique<melodeck::engine::WaveOutOutput>(device));
      return std::make_unique<melodeck::engine::FirstOpenedOutput>(std::move(choices));
    };
    p.set_thread_priority = melodeck::engine::SetCurrentThreadLevel;
    p.listener = g_notifier;
    p.set_notify_target = [](void* window) { g_notifier->SetTarget(window); };
    g_engine = new Engine(std::move(p));
  }
  return *g_engine;
}

}  // namespace

extern "C" {

__declspec(dllexport) void* __cdecl Player_Get(int number) { return TheEngine().Get(number); }

__declspec(dllexport) int __cdecl Player_Set(int number, void* value) { return TheEngine().Set(number, value); }

__declspec(dllexport) int __cdecl Player_Action(int number, char* text) { return TheEngine().Action(number, text); }

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  // On FreeLibrary the player has stopped the engine, so its threads are gone and it
  // can be taken down. At process exit the threads are already killed: leave it.
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr && g_engine) {
    delete g_engine;
    g_engine = nullptr;
    delete g_notifier;
    g_notifier = nullptr;
  }
  return TRUE;
}

}  // extern "C"
