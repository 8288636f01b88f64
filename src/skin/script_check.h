// Names the mistakes of a skin script with their lines: what the reader
// would pass over in silence (unknown kinds, keywords and flags, braces that
// do not pair, numbers out of range, missing pictures, unknown command and
// popup names, objects without a size), and whether the script gives the
// player a main window it can show. Walks the script as the reader does, so
// a mistake that makes the reader stop is named where it stops.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "skin/script_reader.h"
#include "skin/skin_types.h"

namespace melodeck::skin {

struct SkinProblem {
  int line = 0;  // 0: the script as a whole
  std::string text;
  friend bool operator==(const SkinProblem&, const SkinProblem&) = default;
};

enum class PictureState { Missing, Unreadable, Read };
struct PictureLook {
  PictureState state = PictureState::Missing;
  Size size;
};

// The files a script names. Win32 and the native tool read the disk; tests, memory.
class SkinFiles {
 public:
  // A BITMAP_... file: whether it is there and is a picture the player can load.
  virtual PictureLook LookAtPicture(const std::string& path) = 0;
  // A CURSOR or ICON file: whether it is there.
  virtual bool FileExists(const std::string& path) = 0;

 protected:
  ~SkinFiles() = default;
};

// The size of a BMP file's picture; nullopt when the bytes are no BMP the
// player can load (bad signature or header, no pixels, data past the end).
std::optional<Size> BmpPictureSize(std::string_view bytes);

// SkinFiles over the file system (std streams, so both the player and the
// native tool use it).
class DiskSkinFiles final : public SkinFiles {
 public:
  PictureLook LookAtPicture(const std::string& path) override;
  bool FileExists(const std::string& path) override;
};

struct SkinCheck {
  bool script_read = true;            // false: UI.TXT could not be opened
  std::vector<SkinProblem> problems;  // in line order
  // Why the script gives no main window that can be shown; nullopt when it does.
  std::optional<SkinProblem> main_window_problem;
};

// Checks script bytes as the reader reads them; pictures are looked up as
// <skin.directory><value>.
SkinCheck CheckSkinScript(std::string_view script, const SkinContext& skin, SkinFiles& files);

// Reads <skin.directory>UI.TXT through `scripts` and checks it; a script that
// cannot be read is one problem (line 0) and gives no main window.
SkinCheck CheckSkin(const SkinContext& skin, ScriptFiles& scripts, SkinFiles& files);

// "UI.TXT line 12: text", one problem a line, each line ended by CR LF.
std::string FormatSkinProblems(std::string_view file_name, const std::vector<SkinProblem>& problems);

// The file beside UI.TXT that names a loaded skin's problems.
inline constexpr const char* kSkinCheckFileName = "SKINCHECK.TXT";
// Writes <directory>SKINCHECK.TXT with the problems, or removes an old one
// when there are none. False when the file could not be written.
bool WriteSkinCheckFile(const std::string& skin_directory, const std::vector<SkinProblem>& problems);

// Why the main slot's skin gives no main window that can be shown, as a
// sentence naming the first problem; nullopt when it gives one.
std::optional<std::string> MainSkinProblem(const std::string& skin_name, const SkinCheck& check);

// The skin the main slot loads at start-up: the stored one when it gives a
// main window, else the fallback, with the message to say so once. The
// stored choice is left as it is, so a mended skin comes back. A skin whose
// UI.TXT cannot be opened is left to the loader's own fallback.
struct MainSkinChoice {
  std::string skin;
  std::optional<std::string> message;
};
MainSkinChoice ChooseMainSkin(const std::string& skins_directory, const std::string& stored,
                              const std::string& fallback, ScriptFiles& scripts, SkinFiles& files);

}  // namespace melodeck::skin
