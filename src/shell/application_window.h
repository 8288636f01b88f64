// The application's own hidden window. Its caption is the application title,
// which a second copy of the player searches for.
#pragma once

#include <string>

#include "forms/window.h"

namespace melodeck::shell {

inline constexpr const char* kApplicationClass = "TApplication";

class ApplicationWindow : public forms::Window {
 public:
  // Titled with the program file's name until SetTitle.
  ApplicationWindow();
  ~ApplicationWindow() override { Destroy(); }

  std::string Title() const;
  void SetTitle(const std::string& title);
  // No taskbar button of its own.
  void MakeToolWindow();
};

}  // namespace melodeck::shell
