/*
 * Loads the engine library, looks up its three entry points and keeps them with a table of
 * variable pointers, through which later reads and settings pass. Load fills these members as its
 * last step and Unload empties them, so they are set or cleared together. The typed setters go
 * through Set, and the typed readers go through Variable, which chooses between the table and a
 * fresh call.
 */
#include "core/engine_binding.h"

#include <algorithm>
#include <iterator>

namespace melodeck {
namespace {

template <typename Fn>
Fn Resolve(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Numbers 60 to 64 are left out, so a null pointer for one of them does not fail the load and its
// table slot stays null.
bool IsCheckedVariable(int number) {
  return (number >= pvState && number <= pvLimit) || number == pvStreamInfo || number == pvProgress;
}

}  // namespace

const char* EngineLoadErrorText(EngineLoadError error) {
  switch (error) {
    case EngineLoadError::kLibrary: return "Can't load PLAYER.DLL.";
    case EngineLoadError::kFunctions: return "Failed to import functions.";
    case EngineLoadError::kVariables: return "Failed to import variables.";
    case EngineLoadError::kNone: break;
  }
  return "";
}

void RestrictLibrarySearch() {
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
}

EngineLoadError EngineBinding::Load(const std::string& program_directory) {
  Unload();
  RestrictLibrarySearch();
  // By full path: the file is looked for nowhere else.
  std::string path = program_directory + kLibraryName;
  // The DLL_LOAD_DIR flag lets the library's own dependencies be found beside it, and it needs a
  // full path to work.
  forms::UniqueModule module(LoadLibraryExA(path.c_str(), nullptr,
                                     LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32));
  if (!module) return EngineLoadError::kLibrary;

  auto get = Resolve<PlayerGetFn>(module.Get(), "Player_Get");
  auto set = Resolve<PlayerSetFn>(module.Get(), "Player_Set");
  auto action = Resolve<PlayerActionFn>(module.Get(), "Player_Action");
  if (!get || !set || !action) return EngineLoadError::kFunctions;

  // Slots are counted from pvState: 50 goes to slot 0, 65 to slot 15 and 66 to slot 16, the last
  // of 17.
  void* variables[kVariableCount] = {};
  for (int number = kFirstVariable; number < kFirstVariable + kVariableCount; ++number) {
    if (!IsCheckedVariable(number)) continue;
    variables[number - kFirstVariable] = get(number);
    if (!variables[number - kFirstVariable]) return EngineLoadError::kVariables;
  }

  // Members change only after every check has passed; an earlier return leaves them as Unload set
  // them.
  module_ = std::move(module);
  get_ = get;
  set_ = set;
  action_ = action;
  std::copy(std::begin(variables), std::end(variables), variables_);
  return EngineLoadError::kNone;
}

// Afterwards Get returns null, while Set and Action do nothing.
void EngineBinding::Unload() {
  get_ = nullptr;
  set_ = nullptr;
  action_ = nullptr;
  std::fill(std::begin(variables_), std::end(variables_), nullptr);
  module_.Reset();
}

void* EngineBinding::Get(int number) const { return get_ ? get_(number) : nullptr; }

void EngineBinding::Set(int number, void* value) const {
  if (set_) set_(number, value);
}

void EngineBinding::Action(int number, const char* text) const {
  if (action_) action_(number, const_cast<char*>(text));
}

// The engine gets the address of the parameter, which is gone once the call returns.
void EngineBinding::SetInt(PlayerSetting setting, int32_t value) const { Set(setting, &value); }

void EngineBinding::SetFloat(PlayerSetting setting, float value) const { Set(setting, &value); }

// Text is passed as the character pointer itself, not as the address of a pointer.
void EngineBinding::SetText(PlayerSetting setting, const std::string& text) const {
  Set(setting, const_cast<char*>(text.c_str()));
}

void EngineBinding::SetWindow(PlayerSetting setting, HWND window) const { Set(setting, &window); }

void* EngineBinding::Variable(PlayerVariable variable) const {
  if (variable >= pvEQState && variable <= pvVRState) return Get(variable);
  return variables_[variable - kFirstVariable];
}

int32_t* EngineBinding::IntVariable(PlayerVariable variable) const {
  return static_cast<int32_t*>(Variable(variable));
}

float* EngineBinding::FloatVariable(PlayerVariable variable) const {
  return static_cast<float*>(Variable(variable));
}

const PlayerStreamInfo* EngineBinding::StreamInfo() const {
  return static_cast<const PlayerStreamInfo*>(Variable(pvStreamInfo));
}

// A null pointer from the engine reads as 0, the same as an effect that is off.
int32_t EngineBinding::EffectState(PlayerVariable variable) const {
  const int32_t* value = IntVariable(variable);
  return value ? *value : 0;
}

}  // namespace melodeck
