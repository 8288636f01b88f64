/*
 * Makes a window of zero size as soon as the object is built. The other methods read or change its
 * caption and style through the same handle, so they rely on that creation.
 */
#include "shell/application_window.h"

#include "forms/desktop.h"
#include "forms/program_files.h"

namespace melodeck::shell {

ApplicationWindow::ApplicationWindow() {
  forms::RegisterWindowClass(kApplicationClass, 0, LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1)));
  Create(kApplicationClass, forms::ProgramFileTitle().c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 0, 0);
}

std::string ApplicationWindow::Title() const {
  return forms::WindowText(Handle());
}

void ApplicationWindow::SetTitle(const std::string& title) { SetWindowTextA(Handle(), title.c_str()); }

void ApplicationWindow::MakeToolWindow() {
  // The other extended style bits are kept.
  SetWindowLongPtrA(Handle(), GWL_EXSTYLE, GetWindowLongPtrA(Handle(), GWL_EXSTYLE) | WS_EX_TOOLWINDOW);
}

}  // namespace melodeck::shell
