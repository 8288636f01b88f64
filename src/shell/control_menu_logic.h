// The four popup menus of the main form without Win32: the item table (names,
// design captions, places), the marks and what choosing an item does to the
// engine, the command bus and a skin window. The Win32 menus mirror this.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "contract/player_contract.h"
#include "skin/skin_types.h"

namespace melodeck::shell {

enum class MenuKind { System, SoundControl, SongControl, Window };

// Item ids double as the Win32 command ids; 0 is "no item".
enum class MenuItemId : uint16_t {
  None = 0,
  // System menu.
  MSPlayer = 100,
  MSMusicManager,
  MSConfiguration,
  MSBreak,
  MSSkin1,
  MSSkin2,
  MSSkin3,
  MSOpenFile,
  MSCantavox,
  MSHelp,
  MSExit,
  // Sound control.
  ControlVolume = 200,  // submenu
  ControlVolume100,
  ControlVolume75,
  ControlVolume50,
  ControlVolume25,
  ControlVolume0,
  ControlPan,  // submenu
  ControlPanL100,
  ControlPanL75,
  ControlPanL50,
  ControlPanL25,
  ControlPan0,
  ControlPanR25,
  ControlPanR50,
  ControlPanR75,
  ControlPanR100,
  ControlSpeed,  // submenu
  ControlSpeed107,
  ControlSpeed106,
  ControlSpeed105,
  ControlSpeed104,
  ControlSpeed103,
  ControlSpeed102,
  ControlSpeed101,
  ControlSpeed100,
  ControlSpeed99,
  ControlSpeed98,
  ControlSpeed97,
  ControlSpeed96,
  ControlSpeed95,
  ControlSpeed94,
  ControlSpeed93,
  ControlEqualizer,  // submenu
  ControlEQSetA,
  ControlEQSetB,
  ControlEQSetC,
  ControlEQSetD,
  ControlEQBreak,
  ControlEQ,
  ControlTE,
  ControlCR,
  ControlWS,
  ControlVR,
  ControlBreak,
  ControlDSP0,
  ControlDSP1,
  ControlDSP2,
  ControlDSP3,
  ControlKeepDownBreak,
  ControlKeepDown,
  ControlResetAll,
  // Song control.
  SCGapNone = 300,
  SCGap1,
  SCGap2,
  SCGap3,
  SCGap4,
  SCGap5,
  SCLimitBreak,
  SCLimitNone,
  SCLimit1,
  SCLimit2,
  SCLimit3,
  SCRepeatBreak,
  SCRepeatNone,
  SCRepeatSingle,
  SCRepeatAll,
  SCShuffleBreak,
  SCShuffle,
  // Window menu.
  MWAlwaysOnTop = 400,
  MWFastMove,
  MWModeBreak,
  MWDocking,
  MWPopup,
  MWLiraBar,
  MWAutoHide,
  MWFullScreen,
  MWWindowBreak,
  MWMinimize,
  MWClose,
};

// Every item id is below this, so per-item values live in plain arrays.
inline constexpr std::size_t kMenuItemSlots = 512;
static_assert(static_cast<std::size_t>(MenuItemId::MWClose) < kMenuItemSlots);

enum class ItemType { Command, Radio, Submenu, Separator };

// One row of the design: the language files replace captions by name.
struct MenuItemDefinition {
  MenuItemId id;
  const char* name;
  const char* caption;
  MenuKind menu;
  MenuItemId submenu;  // the submenu item it sits in, None for the menu itself
  ItemType type;
  bool visible;        // hidden items are left out until shown
};

// Every item of the four menus in design order.
std::span<const MenuItemDefinition> MenuItems();
const MenuItemDefinition* FindMenuItem(MenuItemId id);
const MenuItemDefinition* FindMenuItem(std::string_view name);

// The 32-bit pattern of a float value, as the command bus carries it.
uint32_t FloatBits(float value);
float FloatFromBits(uint32_t bits);

// What the sound and song items reach: the engine and the command bus.
class MenuEngine {
 public:
  virtual float FloatVariable(PlayerVariable variable) const = 0;  // pvVolume, pvGap, pvLimit
  virtual int32_t IntVariable(PlayerVariable variable) const = 0;  // pvEQState ... pvVRState, read anew
  virtual void SetFloat(PlayerSetting setting, float value) = 0;
  virtual void SetInt(PlayerSetting setting, int32_t value) = 0;
  // BroadcastCommand with run set.
  virtual void Broadcast(const std::string& name, uint32_t value, int state) = 0;
  // The state of the first object carrying the command; nullopt when none does.
  virtual std::optional<int> CommandState(const std::string& name) const = 0;

 protected:
  ~MenuEngine() = default;
};

// The skin object the window menu acts on.
class WindowMenuTarget {
 public:
  // False for objects other than skin windows: they have no flags or modes,
  // only Minimize and Close apply.
  virtual bool IsWindow() const = 0;
  virtual bool IsMain() const = 0;
  virtual skin::WindowMode Mode() const = 0;
  virtual bool AlwaysOnTop() const = 0;
  virtual bool FastMove() const = 0;
  virtual bool CanBar() const = 0;
  virtual bool CanFullScreen() const = 0;
  virtual void SetAlwaysOnTop(bool on) = 0;
  virtual void SetFastMove(bool on) = 0;
  virtual void SetMode(skin::WindowMode mode) = 0;
  virtual void SetAutoHide(bool on) = 0;
  virtual void SetLiraBar(bool on) = 0;
  virtual void SetFullScreen(bool on) = 0;
  virtual void Minimize() = 0;
  virtual void Hide() = 0;
  virtual void Quit() = 0;

 protected:
  ~WindowMenuTarget() = default;
};

// Marks and enabled states of every item, Keep Down's saved volume, and the
// effect of choosing sound, song and window items.
class ControlMenuState {
 public:
  ControlMenuState();

  bool Checked(MenuItemId id) const { return checked_[Index(id)]; }
  bool Enabled(MenuItemId id) const { return enabled_[Index(id)]; }
  bool KeepDownOn() const { return Checked(MenuItemId::ControlKeepDown); }
  float SavedVolume() const { return FloatFromBits(saved_volume_); }

  // Marks rebuilt as a menu opens.
  void RefreshSoundControl(const MenuEngine& engine);
  void RefreshSongControl(const MenuEngine& engine);
  // Only with a target: the window menu keeps its marks otherwise.
  void RefreshWindow(const WindowMenuTarget& target);

  // Sound and song control items; false for items of other menus.
  bool Choose(MenuItemId id, MenuEngine& engine);
  // Window menu items on the target; false for items of other menus.
  bool ChooseWindowItem(MenuItemId id, WindowMenuTarget& target);

  // Keep Down switched the other way (the item, the hot key, a skin re-apply).
  void ToggleKeepDown(MenuEngine& engine);
  // Switched off, restoring the saved volume, when it is on.
  void TakeBackKeepDown(MenuEngine& engine);
  void ResetAll(MenuEngine& engine);

 private:
  static std::size_t Index(MenuItemId id);
  void Check(MenuItemId id, bool on) { checked_[Index(id)] = on; }
  void CheckRadio(MenuItemId first, MenuItemId last, MenuItemId chosen);
  void ToggleEffect(MenuItemId id, PlayerSetting setting, const char* command, MenuEngine& engine);

  std::array<bool, kMenuItemSlots> checked_{};
  std::array<bool, kMenuItemSlots> enabled_{};
  uint32_t saved_volume_ = 0;
};

}  // namespace melodeck::shell
