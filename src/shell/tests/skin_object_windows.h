// Skin objects of a running player, found by their object names (each object
// window carries its name as its text).
#pragma once

#include <windows.h>

#include <string>

#include "testing/wintest.h"

namespace melodeck {

inline HWND FindDescendant(HWND parent, const std::string& text) {
  struct Search {
    std::string text;
    HWND found = nullptr;
  } search{text};
  EnumChildWindows(
      parent,
      [](HWND child, LPARAM param) {
        auto* s = reinterpret_cast<Search*>(param);
        if (wintest::WindowText(child) == s->text && wintest::WindowClass(child) == "OBJECT") {
          s->found = child;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A skin object of a running player, found by its object name.
inline HWND FindSkinObject(DWORD process, const std::string& name) {
  struct Search {
    DWORD process;
    std::string name;
    HWND found = nullptr;
  } search{process, name};
  EnumWindows(
      [](HWND top, LPARAM param) {
        auto* s = reinterpret_cast<Search*>(param);
        DWORD owner = 0;
        GetWindowThreadProcessId(top, &owner);
        if (owner != s->process || wintest::WindowClass(top) != "OBJECT") return TRUE;
        s->found = FindDescendant(top, s->name);
        return s->found ? FALSE : TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace melodeck
