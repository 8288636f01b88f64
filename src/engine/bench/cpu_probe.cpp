// Plays a song through the engine library in real time and prints the CPU the whole
// process used, as a fraction of one core:  cpu_probe DLL SONG SECONDS
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "contract/player_contract.h"

namespace {

double CpuSeconds() {
  FILETIME create, exit, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &create, &exit, &kernel, &user);
  auto secs = [](const FILETIME& t) {
    return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) * 1e-7;
  };
  return secs(kernel) + secs(user);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: cpu_probe DLL SONG SECONDS\n");
    return 2;
  }
  HMODULE dll = LoadLibraryA(argv[1]);
  if (!dll) return 1;
  auto get = reinterpret_cast<PlayerGetFn>(reinterpret_cast<void*>(GetProcAddress(dll, "Player_Get")));
  auto set = reinterpret_cast<PlayerSetFn>(reinterpret_cast<void*>(GetProcAddress(dll, "Player_Set")));
  auto action = reinterpret_cast<PlayerActionFn>(reinterpret_cast<void*>(GetProcAddress(dll, "Player_Action")));
  if (!get || !set || !action) return 1;
  int type = melodeck::kFileTypeMpeg, device = -1;
  float hundred = 100;
  set(melodeck::psSongVolume, &hundred);
  set(melodeck::psSongSpeed, &hundred);
  set(melodeck::psFileType, &type);
  set(melodeck::psOutputDevice, &device);
  action(melodeck::paOpen, argv[2]);
  double seconds = std::atof(argv[3]);
  double cpu0 = CpuSeconds();
  DWORD t0 = GetTickCount();
  action(melodeck::paPlay, nullptr);
  while (GetTickCount() - t0 < static_cast<DWORD>(seconds * 1000) && *static_cast<int*>(get(melodeck::pvState)) != 0)
    Sleep(50);
  double wall = (GetTickCount() - t0) / 1000.0;
  double cpu = CpuSeconds() - cpu0;
  // Wine's capture device may take the sound faster than real time, so the CPU is also
  // given per second of audio played.
  bool ended = *static_cast<int*>(get(melodeck::pvState)) == 0;
  double played = ended ? *static_cast<float*>(get(melodeck::pvLength)) : *static_cast<float*>(get(melodeck::pvPosition));
  action(melodeck::paStop, nullptr);
  FreeLibrary(dll);
  std::printf("engine under Wine, real-time wave-out: %.4f of one core (%.2f s CPU over %.2f s)\n", cpu / wall, cpu, wall);
  if (played > 0)
    std::printf("engine under Wine, per second of audio: %.4f of one core (%.2f s of audio played)\n", cpu / played, played);
  return 0;
}
