// What a process holds of the system: kernel handles, threads, GDI and USER
// objects, counted so a test can tell that repeating an operation leaks none.
// Windows reports GDI and USER objects itself; Wine does not, so there the GDI
// objects are read from the process's handle table and the USER objects are
// its windows and menus.
#pragma once

#include <windows.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <string>
#include <vector>

namespace melodeck::resources {

// Kernel handles of a process, from the system's handle list.
inline int HandleCount(DWORD process_id) {
  struct Entry {
    ULONG owner;
    BYTE type;
    BYTE flags;
    USHORT value;
    PVOID object;
    ULONG access;
  };
  using Query = NTSTATUS(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
  auto query = reinterpret_cast<Query>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
  std::vector<char> buffer(1 << 20);
  ULONG needed = 0;
  constexpr ULONG kSystemHandleInformation = 16;
  for (;;) {
    NTSTATUS status = query(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
    if (status == 0) break;
    if (buffer.size() >= (64u << 20)) return -1;
    buffer.resize(buffer.size() * 2);
  }
  const ULONG count = *reinterpret_cast<ULONG*>(buffer.data());
  const auto* entries = reinterpret_cast<const Entry*>(buffer.data() + sizeof(ULONG_PTR));
  int mine = 0;
  for (ULONG i = 0; i < count; ++i) mine += entries[i].owner == process_id ? 1 : 0;
  return mine;
}

inline int ThreadCount(DWORD process_id) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof(entry);
  int count = 0;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
    count += entry.th32OwnerProcessID == process_id ? 1 : 0;
  CloseHandle(snapshot);
  return count;
}

// GDI objects of a process: the system's count, or the in-use entries of the
// process's GDI handle table (Wine keeps one per process, named in its PEB).
inline int GdiObjectCount(HANDLE process) {
  if (DWORD reported = GetGuiResources(process, GR_GDIOBJECTS)) return static_cast<int>(reported);
  struct HandleEntry {
    UINT64 object;
    ULONG owner;
    USHORT unique;
    UCHAR type;
    UCHAR flags;
    UINT64 user_pointer;
  };
  static_assert(sizeof(HandleEntry) == 24);
  constexpr size_t kEntries = 0x10000;
  using Query = NTSTATUS(WINAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
  auto query = reinterpret_cast<Query>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationProcess")));
  PROCESS_BASIC_INFORMATION basic{};
  if (query(process, ProcessBasicInformation, &basic, sizeof(basic), nullptr) != 0) return -1;
  // PEB.GdiSharedHandleTable
  constexpr size_t kTableOffset = sizeof(void*) == 8 ? 0xF8 : 0x94;
  void* table = nullptr;
  SIZE_T read = 0;
  if (!ReadProcessMemory(process, reinterpret_cast<char*>(basic.PebBaseAddress) + kTableOffset, &table, sizeof(table),
                         &read) ||
      !table)
    return -1;
  std::vector<HandleEntry> entries(kEntries);
  if (!ReadProcessMemory(process, table, entries.data(), entries.size() * sizeof(HandleEntry), &read)) return -1;
  int used = 0;
  for (const HandleEntry& entry : entries) used += entry.type != 0 ? 1 : 0;
  return used;
}

struct WindowSearch {
  DWORD process_id;
  int windows = 0;
};

inline BOOL CALLBACK CountChildWindow(HWND, LPARAM param) {
  ++*reinterpret_cast<int*>(param);
  return TRUE;
}

inline BOOL CALLBACK CountProcessWindows(HWND top, LPARAM param) {
  auto* search = reinterpret_cast<WindowSearch*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(top, &owner);
  if (owner != search->process_id) return TRUE;
  ++search->windows;
  EnumChildWindows(top, CountChildWindow, reinterpret_cast<LPARAM>(&search->windows));
  return TRUE;
}

// USER objects of a process: the system's count, or its windows (top-level and
// child) and, for this process, its menus.
inline int UserObjectCount(HANDLE process) {
  if (DWORD reported = GetGuiResources(process, GR_USEROBJECTS)) return static_cast<int>(reported);
  WindowSearch search{GetProcessId(process)};
  EnumWindows(CountProcessWindows, reinterpret_cast<LPARAM>(&search));
  int menus = 0;
  if (GetProcessId(process) == GetCurrentProcessId()) {
    for (ULONG_PTR handle = 1; handle < 0x10000; ++handle) menus += IsMenu(reinterpret_cast<HMENU>(handle)) ? 1 : 0;
  }
  return search.windows + menus;
}

struct Counts {
  int handles = 0;
  int threads = 0;
  int gdi = 0;
  int user = 0;
};

inline Counts CountsOf(HANDLE process) {
  const DWORD id = GetProcessId(process);
  return {HandleCount(id), ThreadCount(id), GdiObjectCount(process), UserObjectCount(process)};
}

inline std::string Describe(const Counts& c) {
  return "handles " + std::to_string(c.handles) + ", threads " + std::to_string(c.threads) + ", GDI " +
         std::to_string(c.gdi) + ", USER " + std::to_string(c.user);
}

}  // namespace melodeck::resources
