// The player's hold on the engine library PLAYER.DLL: loads it from the program
// directory, resolves its three functions and the variable pointers, and unloads
// it when destroyed.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "contract/player_contract.h"
#include "forms/handles.h"

namespace melodeck {

enum class EngineLoadError { kNone, kLibrary, kFunctions, kVariables };

// The message shown for a load failure ("" for kNone).
const char* EngineLoadErrorText(EngineLoadError error);

// Limits where the process looks for libraries to the program directory and
// System32, so a library of the same name in the current directory or beside a
// playlist is never picked up. Safe to call more than once.
void RestrictLibrarySearch();

class EngineBinding {
 public:
  static constexpr const char* kLibraryName = "PLAYER.DLL";

  EngineBinding() = default;
  EngineBinding(const EngineBinding&) = delete;
  EngineBinding& operator=(const EngineBinding&) = delete;

  // Loads program_directory + "PLAYER.DLL" (the directory ends in "\"). On any
  // failure nothing stays loaded.
  EngineLoadError Load(const std::string& program_directory);
  void Unload();
  bool Loaded() const { return static_cast<bool>(module_); }

  // Raw calls; results are the engine's and are not examined by the player.
  void* Get(int number) const;
  void Set(int number, void* value) const;
  void Action(int number, const char* text = nullptr) const;

  void SetInt(PlayerSetting setting, int32_t value) const;
  void SetFloat(PlayerSetting setting, float value) const;
  void SetText(PlayerSetting setting, const std::string& text) const;
  void SetWindow(PlayerSetting setting, HWND window) const;

  // Variables 50-59, 65 and 66 are fetched once at load and known to be valid;
  // 60-64 are fetched anew on every read.
  int32_t* IntVariable(PlayerVariable variable) const;
  float* FloatVariable(PlayerVariable variable) const;
  const PlayerStreamInfo* StreamInfo() const;
  int32_t EffectState(PlayerVariable variable) const;

  int32_t State() const { return *IntVariable(pvState); }

 private:
  static constexpr int kFirstVariable = pvState;
  static constexpr int kVariableCount = pvProgress - pvState + 1;

  void* Variable(PlayerVariable variable) const;

  forms::UniqueModule module_;
  PlayerGetFn get_ = nullptr;
  PlayerSetFn set_ = nullptr;
  PlayerActionFn action_ = nullptr;
  void* variables_[kVariableCount] = {};
};

}  // namespace melodeck
