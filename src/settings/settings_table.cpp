/*
 * Builds the registry value name under which one field of a skin window is saved.
 */
#include "settings/settings_table.h"

namespace melodeck::settings {

std::string WindowValueName(const std::string& skin, const std::string& window, WindowField field) {
  // In WindowField's order, because the enumerator is the index: kEx (7) picks "_EX".
  static constexpr const char* kSuffix[] = {"_Left",    "_Top",      "_Width",   "_Height",
                                            "_AlwaysOnTop", "_FastMove", "_Visible", "_EX"};
  return "Save_" + skin + "_" + window + kSuffix[static_cast<int>(field)];
}

}  // namespace melodeck::settings
