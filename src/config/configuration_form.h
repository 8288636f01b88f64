// The Configuration window: one ordinary window, made hidden at start-up and
// kept for the whole run, with five pages (Visual, Audio, Controller, System,
// About). Almost every control stores its value at once and hands it to the
// running engine or the main form through ConfigurationHost; what belongs to
// the skins takes effect when Apply rebuilds the interface.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/configuration_host.h"
#include "config/configuration_logic.h"
#include "config/language_applier.h"
#include "config/shell_integration.h"
#include "forms/controls.h"
#include "forms/handles.h"
#include "forms/window.h"

namespace melodeck::config {

// What the window asks the user or tells them; tests answer in its place.
class ConfigurationPrompts : public ShellPrompts {
 public:
  // The platform's message for a text that is no whole number.
  virtual void ConversionError(const std::string& text) = 0;
  // The font dialog preset with `choice`; false when cancelled.
  virtual bool ChooseFont(std::string& name, int& height) = 0;
  // The folder dialog opened on `start`; empty when cancelled.
  virtual std::string ChooseFolder(const std::string& start) = 0;
  // The icon file dialog; empty when cancelled.
  virtual std::string ChooseIconFile(const std::string& start_folder) = 0;

 protected:
  ~ConfigurationPrompts() = default;
};

class TFormConfiguration final : public forms::Window, public LanguageTarget {
 public:
  static constexpr const char* kClassName = "TFormConfiguration";
  static constexpr const char* kCaption = "Configuration";

  enum Page : int { kPageVisual = 0, kPageAudio, kPageController, kPageSystem, kPageAbout };

  explicit TFormConfiguration(ConfigurationHost& host);
  // Tests answer the dialogs.
  TFormConfiguration(ConfigurationHost& host, ConfigurationPrompts* prompts);
  ~TFormConfiguration() override;

  HWND Handle() const { return forms::Window::Handle(); }
  // Centred on the screen, on the System page.
  void ShowSystemPage();
  // As the menu item and the hot key show it: a minimised window comes back.
  void ShowWindowPage();
  // The interface is built after the window and may have reset the skin
  // slots: the skin lists and the system menu's add-on items follow it.
  void InterfaceBuilt();
  LanguageTarget& Language() { return *this; }

  // LanguageTarget: captions by control name; a name not made yet is kept.
  void SetCaption(std::string_view control, const std::string& text) override;
  void SetFontName(std::string_view control, const std::string& font_name) override;
  void SetTitle(const std::string& title) override;
  std::string Caption(std::string_view control) const override;

  // Controls by their names ("CBSkin0", "RBPriority3", "UI", ...), for tests.
  HWND Control(const std::string& name) const;
  int CurrentPage() const { return pages_.Current(); }
  void ShowPage(int page);
  int SelectedSkinSlot() const { return memo_.SelectedSlot(); }
  bool Loading() const { return loading_; }
  UINT Dpi() const { return dpi_; }

  // Control ids.
  enum Id : int {
    kIdTabs = 100,
    kIdUI, kIdCBSkin0, kIdCBSkin1, kIdCBSkin2, kIdCBSkin3, kIdRBSkin0, kIdRBSkin1, kIdRBSkin2, kIdRBSkin3,
    kIdBSaveUI, kIdBLoadUI, kIdBApplySkin, kIdERed, kIdEGreen, kIdEBlue, kIdEFont, kIdBChooseFont, kIdBClearFont,
    kIdCBSA, kIdBCheckSkin,
    kIdRBHigh = 200, kIdRBMedium, kIdRBStereo, kIdRBMono, kIdRBPriority0, kIdRBPriority1, kIdRBPriority2,
    kIdRBPriority3, kIdRBBufferSize10, kIdRBBufferSize12, kIdRBBufferSize14, kIdRBBufferSize16, kIdCBOutput,
    kIdEDirectory, kIdBBrowseDirectory, kIdBSongControl, kIdBSoundControl,
    kIdCBHotkey0 = 300,  // ... kIdCBHotkey0 + 9
    kIdCHotkey = 310, kIdCJoystick, kIdCMediaKeys,
    kIdBShortcutDesktop = 400, kIdBShortcutStartMenu, kIdCBLanguage, kIdBAssociateMP3, kIdBAssociateWAV,
    kIdBAssociateSHandPLA, kIdBAssociateVQF, kIdImageIcon, kIdBChangeIcon, kIdBCleanRegistry, kIdCOptionSplash,
    kIdCOptionAutoRead, kIdBAssociateFLAC,
    kIdAbout = 500,
  };

 private:
  class DefaultPrompts;

  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;
  void FormCommand(int id, int code);
  void FormResize();
  void FormDpiChanged(UINT dpi, const RECT* suggested);
  void FormDestroy();

  // Construction.
  void CreateControls();
  void CreateVisualPage(HWND page);
  void CreateAudioPage(HWND page);
  void CreateControllerPage(HWND page);
  void CreateSystemPage(HWND page);
  void CreateAboutPage(HWND page);
  HWND Make(const std::string& name, HWND control);
  void ApplyFonts();
  void LayoutVisualPage();
  void LayoutAudioPage();
  void LayoutControllerPage();
  void LayoutSystemPage();
  void LayoutAboutPage();
  int Scale(int design) const;
  int ButtonWidth(HWND button, int design) const;
  void ReadStoredValues();
  void ReadGeometry();

  // Visual page.
  void FillSkinList(int slot);
  void SelectStoredSkins();
  void UpdateSkinMenuItems();
  std::string SkinOfSlot(int slot) const;
  void CheckSkinSlot(int slot);
  void CBSkinChange(int slot);
  void RBSkinClick(int slot);
  void BLoadUIClick();
  void BCheckSkinClick();
  void BSaveUIClick();
  void BApplySkinClick();
  void BChooseFontClick();
  void BClearFontClick();
  void ShowFont(const std::string& name, int size);
  void FillSpectrumList();
  void CBSAChange();

  // Audio page.
  void QualityClick(int value);
  void ChannelClick(int value);
  void PriorityClick(int radio);
  void BufferSizeClick(int radio);
  void FillOutputList();
  void CBOutputChange();
  void BBrowseDirectoryClick();
  void OpenHostMenu(HostMenu menu, int button_id);

  // Controller page.
  void CBHotkeyChange(int digit);
  void CHotkeyClick();
  void CJoystickClick();
  void CMediaKeysClick();

  // System page.
  void FillLanguageList(const std::string& select);
  void CBLanguageChange();
  void ReadIcon();
  void BChangeIconClick();
  void COptionSplashClick();
  void COptionAutoReadClick();

  void CheckRadio(const std::vector<int>& group, int checked_index);
  std::string Text(int id) const;
  HWND Item(int id) const;
  const LanguageTargets& Targets();

  ConfigurationHost& host_;
  std::unique_ptr<DefaultPrompts> own_prompts_;
  ConfigurationPrompts* prompts_ = nullptr;

  std::string program_directory_;
  std::string skin_directory_;
  std::string language_directory_;
  bool loading_ = false;
  SkinScriptMemo memo_;

  UINT dpi_ = 96;
  std::string form_font_name_;
  forms::UniqueGdiObject font_;
  forms::UniqueGdiObject memo_font_;
  forms::UniqueIcon icon_;
  forms::TabPages pages_;
  std::map<std::string, HWND> controls_;
  std::map<int, HWND> by_id_;
  std::map<std::string, std::string> kept_captions_;
  LanguageTargets targets_;
};

}  // namespace melodeck::config
