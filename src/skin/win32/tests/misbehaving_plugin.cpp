// Spectrum plug-ins that misbehave, for the host's tests. Built twice:
// NOPROCESS.SA lacks SA_Process; FAULTY.SA faults in SA_Process (a write
// through a null pointer) and in SA_Configure (a division by zero), and
// counts how often each was entered.
#include <windows.h>

namespace {
volatile int process_calls = 0;
volatile int configure_calls = 0;
volatile int zero = 0;
}  // namespace

extern "C" {

__declspec(dllexport) int __cdecl SA_Initialize(int, HWND, COLORREF, COLORREF, HBITMAP) { return 0; }
__declspec(dllexport) int __cdecl SA_Terminate(int) { return 0; }

__declspec(dllexport) int __cdecl SA_Configure(int index) {
  configure_calls = configure_calls + 1;
  return index / zero;
}

#ifdef FAULTY_PLUGIN
__declspec(dllexport) int __cdecl SA_Process(int, const short*, int, int, int) {
  process_calls = process_calls + 1;
  volatile int* nowhere = nullptr;
  *nowhere = 1;
  return 0;
}
#endif

__declspec(dllexport) int __cdecl Test_ProcessCalls() { return process_calls; }
__declspec(dllexport) int __cdecl Test_ConfigureCalls() { return configure_calls; }

}  // extern "C"
