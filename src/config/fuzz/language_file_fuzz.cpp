// The language file reader and applier over arbitrary file bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/language_applier.h"
#include "config/language_file.h"

namespace {

// Stands in for every form. Caption gives back the text set last, whichever control is asked for,
// so once one caption has landed both title lookups find something to work on.
class CheckingTarget final : public melodeck::config::LanguageTarget {
 public:
  void SetCaption(std::string_view control, const std::string& text) override {
    if (control.empty() || melodeck::config::StripAccessKeys(text).empty()) __builtin_trap();
    last_ = text;
  }
  void SetColumnCaption(std::string_view, int column, const std::string& text) override {
    // PlayList has the widest range of columns, 0 for the title up to 6 for the speed.
    if (column < 0 || column > 6 || text.empty()) __builtin_trap();
  }
  std::string Caption(std::string_view) const override { return last_; }

 private:
  std::string last_;
};

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const melodeck::config::LanguageLine& line : melodeck::config::ParseLanguageText(bytes)) {
    if (line.key.empty() || line.value.empty()) __builtin_trap();
    // The key's last character is left out on purpose: a control character other than tab, CR or
    // LF may stand before the space and stay in the key.
    if (IsBlank(line.value.front()) || IsBlank(line.value.back()) || IsBlank(line.key.front())) __builtin_trap();
    if (line.key.find(' ') != std::string::npos || line.key.find('\n') != std::string::npos) __builtin_trap();
    if (line.value.find('\n') != std::string::npos || line.value.find('\0') != std::string::npos) __builtin_trap();
    if (melodeck::config::StripAccessKeys(line.value).size() > line.value.size()) __builtin_trap();
  }
  // The null third target drives the path for a form that is missing.
  CheckingTarget menus, manager;
  melodeck::config::ApplyLanguageText(bytes, {&menus, &manager, nullptr});
  return 0;
}
