/*
 * Builds and searches the table that says which controls each language key reaches. BuildKeys
 * walks kKeyNames and asks Exceptions about each name; when that returns nothing, the name's
 * prefix picks the form and the rest names the control. LanguageKeys builds the table on its first
 * call and keeps it, and FindLanguageKey searches it for the applier.
 */
#include "config/language_keys.h"

#include <algorithm>
#include <string>

namespace melodeck::config {
namespace {

using Form = LanguageForm;
using Kind = LanguageTargetKind;

// Each name starts with a three-character prefix, which BuildKeys cuts off by length; a new name
// has to keep that shape. A name missing here is unknown to FindLanguageKey, even if Exceptions
// handles it.
constexpr std::string_view kKeyNames[] = {
    "SB_MSPlayer", "SB_MSMusicManager", "SB_MSConfiguration", "SB_MSOpenFile", "SB_MSCantavox", "SB_MSHelp",
    "SB_MSClose", "SB_ControlVolume", "SB_ControlPan", "SB_ControlSpeed", "SB_ControlEqualizer",
    "SB_ControlEQSetA", "SB_ControlEQSetB", "SB_ControlEQSetC", "SB_ControlEQSetD", "SB_ControlEQ",
    "SB_ControlTE", "SB_ControlVR", "SB_ControlCR", "SB_ControlWS", "SB_ControlKeepDown", "SB_ControlResetAll",
    "SB_SCGapNone", "SB_SCGap1", "SB_SCGap2", "SB_SCGap3", "SB_SCGap4", "SB_SCGap5", "SB_SCLimitNone",
    "SB_SCLimit1", "SB_SCLimit2", "SB_SCLimit3", "SB_SCRepeatNone", "SB_SCRepeatSingle", "SB_SCRepeatAll",
    "SB_SCShuffle", "SB_MWAlwaysOnTop", "SB_MWFastMove", "SB_MWDocking", "SB_MWPopup", "SB_MWAutoHide",
    "SB_MWLiraBar", "SB_MWFullScreen", "SB_MWMinimize", "SB_MWClose", "MM_PagePlaylist", "MM_PageExplorer",
    "MM_PageEditor", "MM_BAdd", "MM_BRemove", "MM_BSave", "MM_BToPlaylist", "MM_BDelete", "MM_BUpdate",
    "MM_BFolder", "MM_BCurrentSong", "MM_BChange", "MM_BFont", "MM_CWordWrap", "MM_CEditMode", "MM_LTitle",
    "MM_LArtist", "MM_LAlbum", "MM_LGenre", "MM_LTime", "MM_LFile", "MM_LLyric", "MM_PMOpenFile",
    "MM_PMOpenDirectory", "MM_PMAddFile", "MM_PMAddDirectory", "MM_PMRemoveSelected", "MM_PMRemoveAll",
    "MM_PMRemoveDeadLinks", "MM_Font", "MM_PMPlay", "MM_PMEdit", "MM_PMSelectAll", "MM_PMSortBy", "MM_PMReset",
    "MM_PMSet", "CF_BAssociateFLAC"};
// Adding or removing a name means changing this count too, so a name lost by accident stops the
// build.
static_assert(std::size(kKeyNames) == 82);

LanguageTargetRef Menu(std::string_view item) { return {Form::kMainForm, Kind::kCaption, item, 0, {}}; }
// Apply appends the suffix to the value from the file, so the language files need not carry the "
// :" that labels show.
LanguageTargetRef Manager(std::string_view control, std::string_view suffix = {}) {
  return {Form::kMusicManager, Kind::kCaption, control, 0, suffix};
}
LanguageTargetRef Configuration(std::string_view control) {
  return {Form::kConfiguration, Kind::kCaption, control, 0, {}};
}
// The column is a zero-based index, and Apply strips access keys from the text it sends there.
LanguageTargetRef Column(std::string_view list, int column) {
  return {Form::kMusicManager, Kind::kColumn, list, column, {}};
}

// The keys that reach more than, or other than, the control of their own name.
std::vector<LanguageTargetRef> Exceptions(std::string_view key) {
  // An entry here replaces the family rule instead of adding to it: SB_MSClose reaches MSExit and
  // no control named MSClose. Where the control of the key's own name is wanted as well, it must
  // be listed.
  if (key == "SB_MSClose") return {Menu("MSExit")};
  // One line of the file sets three texts: the menu item, the Music Manager's item and the header
  // of PlayList column 5.
  if (key == "SB_ControlVolume") return {Menu("ControlVolume"), Manager("PMVolume"), Column("PlayList", 5)};
  if (key == "SB_ControlSpeed") return {Menu("ControlSpeed"), Manager("PMSpeed"), Column("PlayList", 6)};
  if (key == "MM_BToPlaylist") return {Manager("BToPlaylist"), Manager("PMToPlaylist")};
  if (key == "MM_BDelete") return {Manager("BDelete"), Manager("PMDeleteItem")};
  struct SongField {
    std::string_view key, label, sort_item;
    int column;
  };
  // MM_LArtist gives four targets: column 1 of PlayList and of SongList, the label LArtist with "
  // :", and PMSortByArtist. MM_LTime has an empty label and gives three, which is why the label is
  // tested before it is added.
  for (const SongField& field : {SongField{"MM_LTitle", "LTitle", "PMSortByTitle", 0},
                                 SongField{"MM_LArtist", "LArtist", "PMSortByArtist", 1},
                                 SongField{"MM_LAlbum", "LAlbum", "PMSortByAlbum", 2},
                                 SongField{"MM_LGenre", "LGenre", "PMSortByGenre", 3},
                                 SongField{"MM_LTime", "", "PMSortByTime", 4}}) {
    if (key != field.key) continue;
    std::vector<LanguageTargetRef> targets = {Column("PlayList", field.column), Column("SongList", field.column)};
    if (!field.label.empty()) targets.push_back(Manager(field.label, " :"));
    targets.push_back(Manager(field.sort_item));
    return targets;
  }
  // Listed only for the suffix; the family rule would reach the same control without it.
  if (key == "MM_LFile") return {Manager("LFile", " :")};
  if (key == "MM_LLyric") return {Manager("GBLyric", " :")};
  if (key == "MM_PMRemoveSelected") return {Manager("PMRemoveSelected"), Manager("PMItemRemoveSelected")};
  if (key == "MM_PMRemoveDeadLinks") return {Manager("PMRemoveDeadLinks"), Manager("PMItemRemoveDeadLinks")};
  if (key == "MM_Font") {
    // An empty control name means the form itself. Targets are applied in this order, so EFile
    // gets its font after its form has.
    return {{Form::kMusicManager, Kind::kFont, "", 0, {}},
            {Form::kConfiguration, Kind::kFont, "", 0, {}},
            {Form::kMusicManager, Kind::kFont, "EFile", 0, {}}};
  }
  if (key == "MM_PMReset") return {Manager("PMVolumeReset"), Manager("PMSpeedReset")};
  if (key == "MM_PMSet") return {Manager("PMVolumeSet"), Manager("PMSpeedSet")};
  // The empty list tells BuildKeys to use the family rule, so a key cannot be given no targets
  // from here.
  return {};
}

std::vector<LanguageKey> BuildKeys() {
  std::vector<LanguageKey> keys;
  for (std::string_view key : kKeyNames) {
    std::vector<LanguageTargetRef> targets = Exceptions(key);
    if (targets.empty()) {
      // The family rule: the prefix names the form, the rest the control.
      std::string_view control = key.substr(3);
      // SB_SCGap1 becomes the main form's SCGap1 and CF_BAssociateFLAC the Configuration window's
      // BAssociateFLAC. Any other prefix lands in the Music Manager, so a new family needs its own
      // branch.
      if (key.starts_with("SB_")) targets.push_back(Menu(control));
      else if (key.starts_with("CF_")) targets.push_back(Configuration(control));
      else targets.push_back(Manager(control));
    }
    keys.push_back({key, std::move(targets)});
  }
  return keys;
}

}  // namespace

std::span<const LanguageKey> LanguageKeys() {
  // Initialised once, on the first call. The vector is const and static, so the span returned here
  // and the pointers FindLanguageKey takes from it stay valid after the call.
  static const std::vector<LanguageKey> keys = BuildKeys();
  return keys;
}

const LanguageKey* FindLanguageKey(std::string_view key) {
  std::span<const LanguageKey> keys = LanguageKeys();
  // The match is exact, letter case included: "mm_badd" does not find "MM_BAdd" and yields null,
  // on which ApplyLanguageText skips the line.
  auto found = std::find_if(keys.begin(), keys.end(), [key](const LanguageKey& entry) { return entry.key == key; });
  return found == keys.end() ? nullptr : &*found;
}

}  // namespace melodeck::config
