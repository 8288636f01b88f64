// A stand-in engine library for the interface's and the shell's tests. It exports the three engine
// functions (or fewer, or hands out a null variable, by build variant) and
// appends what it is told to engine.log beside itself.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "contract/player_contract.h"

namespace {

// Set at process attach; Log needs it to find this library's own path instead of the host
// program's.
HMODULE g_module = nullptr;
// Indexed by number minus pvState, as g_floats is; IsFloatVariable decides which of the two arrays
// a variable lives in.
int32_t g_ints[17] = {};
float g_floats[17] = {};
melodeck::PlayerStreamInfo g_stream_info{};

void Log(const std::string& line) {
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(g_module, path, MAX_PATH);
  std::string log_path(path, length);
  // Adding 1 keeps the backslash, so C:\E\PLAYER.DLL gives C:\E\engine.log; without a backslash
  // npos + 1 wraps to 0 and the bare name is left.
  log_path = log_path.substr(0, log_path.find_last_of('\\') + 1) + "engine.log";
  // Appending and closing for each line lets the log be read while the library is loaded. If the
  // open fails, the line is dropped.
  if (FILE* file = std::fopen(log_path.c_str(), "ab")) {
    std::fprintf(file, "%s\n", line.c_str());
    std::fclose(file);
  }
}

bool IsFloatVariable(int number) {
  using namespace melodeck;
  return number == pvLength || number == pvPosition || number == pvVolume || number == pvPan ||
         number == pvSpeed || number == pvGap || number == pvLimit || number == pvProgress;
}

// The type behind value depends on number, so each case casts before reading; a setting not listed
// is read as a float.
std::string Describe(int number, void* value) {
  using namespace melodeck;
  char text[512];
  switch (number) {
    case psMusicDataSize:
    case psOutputDirectory:
      std::snprintf(text, sizeof(text), "%s", static_cast<const char*>(value));
      break;
    case psNotifyWindow:
      std::snprintf(text, sizeof(text), "window");
      break;
    case psFileType: case psEQState: case psTEState: case psCRState: case psWSState: case psVRState:
    case psPriority: case psBufferSize: case psOutputDevice:
      std::snprintf(text, sizeof(text), "%d", *static_cast<int32_t*>(value));
      break;
    default:
      std::snprintf(text, sizeof(text), "%g", static_cast<double>(*static_cast<float*>(value)));
      break;
  }
  return text;
}

}  // namespace

extern "C" {

__declspec(dllexport) void* Player_Get(int number) {
  using namespace melodeck;
#ifdef FAKE_PLAYER_NULL_VARIABLE
  // Tested first, so the build can make the stream info null as well.
  if (number == FAKE_PLAYER_NULL_VARIABLE) return nullptr;
#endif
  // Answered before the range check because it is a structure, not a slot in either array.
  if (number == pvStreamInfo) return &g_stream_info;
  if (number < pvState || number > pvProgress) return nullptr;
  if (IsFloatVariable(number)) return &g_floats[number - pvState];
  return &g_ints[number - pvState];
}

// Changes no variable: the call is only logged, and the result is 0 for each setting.
__declspec(dllexport) int Player_Set(int number, void* value) {
  Log("set " + std::to_string(number) + " " + Describe(number, value));
  return 0;
}

#ifndef FAKE_PLAYER_WITHOUT_ACTION
__declspec(dllexport) int Player_Action(int number, char* text) {
  // A null text is logged as a dash, which tells it apart from an empty string.
  Log("action " + std::to_string(number) + " " + (text ? text : "-"));
  return 0;
}
#endif

}  // extern "C"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  using namespace melodeck;
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = instance;
    Log("attach");
  } else if (reason == DLL_PROCESS_DETACH) {
    // The last values of four variables go into the log before the library leaves, so what the
    // host wrote through the pointers can still be read afterwards.
    char line[128];
    std::snprintf(line, sizeof(line), "quality %d channel %d gap %g limit %g", g_ints[pvQuality - pvState],
                  g_ints[pvChannel - pvState], static_cast<double>(g_floats[pvGap - pvState]),
                  static_cast<double>(g_floats[pvLimit - pvState]));
    Log(line);
    Log("detach");
  }
  return TRUE;
}
