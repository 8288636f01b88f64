// The skin author's chapter of the help, made from the script's own tables
// (kinds, keywords, TYPE flags, FUNCTION and popup names) so it never drifts
// from what the reader reads. The build writes it into HELP\INDEX.HTML.
#pragma once

#include <string>
#include <string_view>

namespace melodeck::skin {

// HTML: an <h2 id="skins-making"> chapter with tables whose ids are
// skin-kinds, skin-keywords, skin-flags, skin-functions and skin-popups;
// each row's first cell is <td><code>WORD</code></td>.
std::string SkinAuthorChapter();

// The template with the line holding `marker` replaced by the chapter;
// the template unchanged when the marker is missing.
std::string WithSkinAuthorChapter(std::string_view help_template, std::string_view marker);

inline constexpr std::string_view kSkinChapterMarker = "<!-- skin author chapter -->";

}  // namespace melodeck::skin
