// The host side of spectrum plug-ins (.SA libraries): loading the chosen one
// from the program directory, its four exports, and calls that survive a
// plug-in that faults.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "forms/handles.h"
#include "plugins/sa_plugin.h"

namespace melodeck::skin {

class SkinHost;

inline constexpr const char* kPluginMissingText = "Can't load Spectrum Analizer.";
inline constexpr const char* kPluginExportsText = "Failed to import functions from Spectrum Analizer.";

enum class PluginLoadError { None, Missing, MissingExports };

// One loaded plug-in library. Every call runs guarded: a hardware fault inside
// the plug-in (bad pointer, division by zero, ...) abandons the call and the
// call answers false; the program goes on.
class SpectrumPlugin {
 public:
  // Loads `path` (a full path) with the safe search order: the library's own
  // folder and the system folder, never the current directory.
  static std::unique_ptr<SpectrumPlugin> Load(const std::string& path, PluginLoadError& error);
  ~SpectrumPlugin();
  SpectrumPlugin(const SpectrumPlugin&) = delete;
  SpectrumPlugin& operator=(const SpectrumPlugin&) = delete;

  bool Initialize(int index, HWND window, COLORREF pen, COLORREF brush, HBITMAP bitmap);
  bool Terminate(int index);
  bool Configure(int index);
  bool Process(int index, const short* samples, int count, int rate, int channels);
  HMODULE module() const { return module_.Get(); }

 private:
  SpectrumPlugin() = default;

  forms::UniqueModule module_;
  SA_InitializeProc initialize_ = nullptr;
  SA_TerminateProc terminate_ = nullptr;
  SA_ConfigureProc configure_ = nullptr;
  SA_ProcessProc process_ = nullptr;
};

// The plug-in named by the SpectrumAnalyzer setting, from the program
// directory. A name that is not a bare .SA name counts as missing. A missing
// plug-in puts DEFAULT.SA into the setting and loads that; `error` tells why
// nothing was loaded.
std::unique_ptr<SpectrumPlugin> LoadChosenPlugin(SkinHost& host, PluginLoadError& error);

// Runs fn(context) so that a hardware fault inside it abandons it; false then.
// Calls on one thread at a time (the user-interface thread).
bool RunGuarded(void (*fn)(void*), void* context);

}  // namespace melodeck::skin
