#include "skin/win32/spectrum_host.h"

#include "settings/settings_table.h"
#include "skin/display_logic.h"
#include "skin/win32/skin_host.h"

namespace melodeck::skin {
namespace {

// How a faulting plug-in call is abandoned. The compilers we build with have
// no structured exception blocks, so the guard works with what Windows gives
// every program: before the call the guard records the processor state
// (RtlCaptureContext); a vectored exception handler, which sees a fault before
// any frame handler, answers a hardware fault raised while the guard is armed
// by continuing at that recorded state with the fault flag set, so the call
// returns as if it had been left at once. Only hardware faults are taken: the
// exceptions a plug-in throws and catches itself pass by untouched.
struct GuardFrame {
  CONTEXT resume{};
  volatile LONG faulted = 0;
  volatile LONG armed = 0;
};

// The handler is given nothing but the exception, so the armed guard of the
// thread is found here; the thread-local is the guard's only way in.
thread_local GuardFrame* armed_guard = nullptr;

bool IsHardwareFault(DWORD code) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_STACK_CHECK:
    case EXCEPTION_FLT_UNDERFLOW:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_PRIV_INSTRUCTION:
      return true;
    default:
      return false;
  }
}

LONG CALLBACK AbandonFaultingCall(EXCEPTION_POINTERS* info) {
  GuardFrame* guard = armed_guard;
  if (guard == nullptr || !guard->armed || !IsHardwareFault(info->ExceptionRecord->ExceptionCode)) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  guard->armed = 0;
  guard->faulted = 1;
  *info->ContextRecord = guard->resume;
  return EXCEPTION_CONTINUE_EXECUTION;
}

template <typename Fn>
Fn Export(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

template <typename Call>
bool Guarded(Call call) {
  return RunGuarded([](void* context) { (*static_cast<Call*>(context))(); }, &call);
}

}  // namespace

// Not inlined: the recorded state must belong to this frame, which outlives
// the plug-in call.
__attribute__((noinline)) bool RunGuarded(void (*fn)(void*), void* context) {
  GuardFrame guard;
  PVOID handler = AddVectoredExceptionHandler(1, AbandonFaultingCall);
  GuardFrame* outer = armed_guard;
  armed_guard = &guard;
#if defined(__i386__)
  // 32-bit frame handlers are chained from the thread block; the plug-in's
  // frames are abandoned with it, so the chain is put back as it was.
  void* handlers = nullptr;
  asm volatile("movl %%fs:0, %0" : "=r"(handlers));
#endif
  RtlCaptureContext(&guard.resume);
  // A fault comes back here with `faulted` set.
  if (!guard.faulted) {
    guard.armed = 1;
    fn(context);
    guard.armed = 0;
  }
#if defined(__i386__)
  if (guard.faulted) asm volatile("movl %0, %%fs:0" : : "r"(handlers) : "memory");
#endif
  armed_guard = outer;
  if (handler) RemoveVectoredExceptionHandler(handler);
  return guard.faulted == 0;
}

std::unique_ptr<SpectrumPlugin> SpectrumPlugin::Load(const std::string& path, PluginLoadError& error) {
  error = PluginLoadError::Missing;
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return nullptr;
  // The library's own folder and the system folder only; older systems
  // without these flags refuse them, and get the altered order, which also
  // starts at the library's folder.
  HMODULE module =
      LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!module && GetLastError() == ERROR_INVALID_PARAMETER) {
    module = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  }
  if (!module) return nullptr;
  std::unique_ptr<SpectrumPlugin> plugin(new SpectrumPlugin);
  plugin->module_.Reset(module);
  plugin->initialize_ = Export<SA_InitializeProc>(module, SA_INITIALIZE_NAME);
  plugin->terminate_ = Export<SA_TerminateProc>(module, SA_TERMINATE_NAME);
  plugin->configure_ = Export<SA_ConfigureProc>(module, SA_CONFIGURE_NAME);
  plugin->process_ = Export<SA_ProcessProc>(module, SA_PROCESS_NAME);
  if (!plugin->initialize_ || !plugin->terminate_ || !plugin->configure_ || !plugin->process_) {
    error = PluginLoadError::MissingExports;
    return nullptr;
  }
  error = PluginLoadError::None;
  return plugin;
}

SpectrumPlugin::~SpectrumPlugin() = default;

bool SpectrumPlugin::Initialize(int index, HWND window, COLORREF pen, COLORREF brush, HBITMAP bitmap) {
  return Guarded([&] { initialize_(index, window, pen, brush, bitmap); });
}

bool SpectrumPlugin::Terminate(int index) {
  return Guarded([&] { terminate_(index); });
}

bool SpectrumPlugin::Configure(int index) {
  return Guarded([&] { configure_(index); });
}

bool SpectrumPlugin::Process(int index, const short* samples, int count, int rate, int channels) {
  return Guarded([&] { process_(index, samples, count, rate, channels); });
}

std::unique_ptr<SpectrumPlugin> LoadChosenPlugin(SkinHost& host, PluginLoadError& error) {
  const std::string directory = host.ProgramDirectory();
  const settings::TextSetting& setting = settings::kSpectrumAnalyzer;
  const std::string chosen = host.ReadTextSetting(setting.name, setting.default_value);
  std::unique_ptr<SpectrumPlugin> plugin;
  error = PluginLoadError::Missing;
  // The setting is outside input: only a plug-in lying in the program
  // directory is ever loaded; any other name counts as missing.
  if (IsBarePluginName(chosen)) plugin = SpectrumPlugin::Load(directory + chosen, error);
  if (!plugin && error == PluginLoadError::Missing) {
    host.WriteTextSetting(setting.name, setting.default_value);
    plugin = SpectrumPlugin::Load(directory + setting.default_value, error);
  }
  return plugin;
}

}  // namespace melodeck::skin
