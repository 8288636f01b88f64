/*
 * Tests that keep the skin help in step with the code that reads skins. One test loads the built
 * help page from disk, pulls the words out of its tables and compares them with the lists the skin
 * code exposes. The other cuts the example script out of the generated chapter and runs it through
 * the script checker, with a fake file source standing in for the disk.
 */
#include "skin/skin_help.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "skin/commands.h"
#include "skin/script_check.h"
#include "skin/script_grammar.h"

namespace melodeck::skin {
namespace {

std::string BuiltHelp() {
  // A file that can't be opened yields an empty string, which the caller has to check for.
  std::ifstream in(BUILT_HELP_INDEX, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The first cell's word of every row of the table with this id.
std::vector<std::string> FirstCells(const std::string& html, const std::string& id) {
  std::vector<std::string> words;
  const std::size_t begin = html.find("<table id=\"" + id + "\">");
  // A missing table gives an empty list, so the comparison with a filled list fails.
  if (begin == std::string::npos) return words;
  const std::size_t end = html.find("</table>", begin);
  const std::string row_start = "<tr><td><code>";
  // The search may run past this table into a later one; the bound stops it there, and also when
  // find returns npos, the largest value.
  for (std::size_t at = html.find(row_start, begin); at < end; at = html.find(row_start, at + 1)) {
    const std::size_t word = at + row_start.size();
    words.push_back(html.substr(word, html.find("</code>", word) - word));
  }
  return words;
}

template <typename Entry, typename WordOf>
std::vector<std::string> Words(std::span<const Entry> entries, WordOf word_of) {
  std::vector<std::string> words;
  // emplace_back allows the explicit conversion from string_view to string.
  for (const Entry& e : entries) words.emplace_back(word_of(e));
  return words;
}

TEST(SkinHelp, TheBuiltHelpsTablesAreTheReadersTables) {
  const std::string help = BuiltHelp();
  // Stops here because the marker check below would pass on empty text.
  ASSERT_FALSE(help.empty()) << "no help at " << BUILT_HELP_INDEX;
  EXPECT_EQ(help.find(kSkinChapterMarker), std::string::npos) << "the marker was not replaced";
  // Vector equality also compares row order and repeats.
  EXPECT_EQ(FirstCells(help, "skin-kinds"), Words(SkinKinds(), [](const KindEntry& k) { return k.word; }));
  EXPECT_EQ(FirstCells(help, "skin-keywords"), Words(SkinKeywords(), [](const KeywordEntry& k) { return k.word; }));
  EXPECT_EQ(FirstCells(help, "skin-flags"), Words(SkinTypeFlags(), [](const FlagEntry& f) { return f.word; }));
  EXPECT_EQ(FirstCells(help, "skin-functions"),
            Words(SkinCommands(), [](const CommandEntry& c) { return std::string_view(CommandName(c.command)); }));
  EXPECT_EQ(FirstCells(help, "skin-popups"), Words(SkinPopups(), [](const PopupEntry& p) { return p.word; }));
  // The other chapters stay around it.
  EXPECT_NE(help.find("id=\"timing\""), std::string::npos);
  EXPECT_NE(help.find("id=\"keys\""), std::string::npos);
}

class ExamplePictures final : public SkinFiles {
 public:
  // Paths must match exactly; others get a default PictureLook.
  PictureLook LookAtPicture(const std::string& path) override {
    if (path == "MINI\\face.bmp") return {PictureState::Read, {200, 60}};
    if (path == "MINI\\play_0.bmp" || path == "MINI\\play_1.bmp") return {PictureState::Read, {24, 24}};
    if (path == "MINI\\digits.bmp") return {PictureState::Read, {80, 14}};
    return {};
  }
  bool FileExists(const std::string&) override { return false; }
};

TEST(SkinHelp, TheWorkedExampleIsASkinWithoutMistakes) {
  const std::string chapter = SkinAuthorChapter();
  // 11 is the length of the opening tags, 5 + 6, so begin lands on the script's first character.
  const std::size_t begin = chapter.find("<pre><code>") + 11;
  const std::string script = chapter.substr(begin, chapter.find("</code></pre>") - begin);
  ExamplePictures pictures;
  const SkinCheck check = CheckSkinScript(script, {"MINI\\", "MINI", {}}, pictures);
  EXPECT_TRUE(check.problems.empty()) << FormatSkinProblems("example", check.problems);
  EXPECT_EQ(check.main_window_problem, std::nullopt);
}

}  // namespace
}  // namespace melodeck::skin
