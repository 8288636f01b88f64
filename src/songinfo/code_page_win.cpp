// The system's own conversion into its ANSI code page.
#include <windows.h>

#include "songinfo/code_page.h"

namespace melodeck {
namespace {

// Works on UTF-16 directly, since wchar_t has 16 bits on Windows. Both conversions call the system
// twice, first to measure and then to fill a string of that size.
class SystemAnsiCodePage final : public CodePage {
 public:
  std::string FromUtf16(std::u16string_view text) const override {
    // The system call treats a zero length as an error, which would otherwise end in the fallback
    // below.
    if (text.empty()) return {};
    const wchar_t* wide = reinterpret_cast<const wchar_t*>(text.data());
    int count = static_cast<int>(text.size());
    // No best-fit mapping: a look-alike must never turn into "\" or ":" inside a path.
    const DWORD flags = WC_NO_BEST_FIT_CHARS;
    // The length is passed explicitly, so embedded nulls are converted and no terminator is
    // counted in size.
    int size = WideCharToMultiByte(CP_ACP, flags, wide, count, nullptr, 0, "?", nullptr);
    if (size <= 0) return std::string(text.size(), '?');
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, flags, wide, count, out.data(), size, "?", nullptr);
    return out;
  }
  std::u16string ToUtf16(std::string_view bytes) const override {
    if (bytes.empty()) return {};
    const int count = static_cast<int>(bytes.size());
    int size = MultiByteToWideChar(CP_ACP, 0, bytes.data(), count, nullptr, 0);
    if (size <= 0) return std::u16string(bytes.size(), u'\uFFFD');
    std::u16string out(static_cast<size_t>(size), u'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), count, reinterpret_cast<wchar_t*>(out.data()), size);
    return out;
  }
  // Asks about the same ANSI code page that CP_ACP selects above, so lead bytes agree with the
  // converted text.
  bool IsLeadByte(unsigned char byte) const override { return IsDBCSLeadByte(byte) != FALSE; }
};

}  // namespace

const CodePage& SystemCodePage() {
  static const SystemAnsiCodePage codePage;
  return codePage;
}

}  // namespace melodeck
