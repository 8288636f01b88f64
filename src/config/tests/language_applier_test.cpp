/*
 * Feeds language texts to the applier and compares the calls it makes on recorders standing in for
 * the menus, the Music Manager and the configuration window. The first tests pass text straight to
 * ApplyLanguageText: each line's caption goes to the targets of its key, and the window titles
 * follow from the menu captions. One test guards the key table itself. The LanguageFolder tests
 * add files on disk and check which file is applied, in what order, and what happens when none can
 * be read. Recorders keep adding calls while they live, so a test that applies twice sees both
 * runs in one list.
 */
#include "config/language_applier.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "config/language_keys.h"
#include "config/tests/recording_language_target.h"

namespace melodeck::config {
namespace {

using ::testing::ElementsAre;

// Targets() hands out pointers to the three members, so a Forms object has to outlive the call it
// is passed to and must not be moved in between.
struct Forms {
  RecordingLanguageTarget menus, manager, configuration;
  LanguageTargets Targets() { return {&menus, &manager, &configuration}; }
};

TEST(LanguageApplier, SetsTheTargetsOfEachKey) {
  // The three lists are the exact calls expected, in order. An empty list means that the form must
  // hear nothing but a title.
  struct Case {
    const char* line;
    std::vector<std::string> menus, manager, configuration;
  };
  // A value loses its outer blanks but keeps the inner ones, so "   two  blanks  " arrives as "two
  // blanks". Captions keep the access key mark while column headings lose it: "&Zeit" stays
  // "&Zeit" on PMSortByTime and becomes "Zeit" in column 4 of both lists. Some label captions also
  // get " :" added, as "Datei" does on LFile.
  const Case cases[] = {
      {"SB_MSPlayer\tPlayer window", {"caption MSPlayer=Player window"}, {}, {}},
      {"sb_msplayer Player", {}, {}, {}},
      {"SB_MSPlayer", {}, {}, {}},
      {"SB_MSPlayer   two  blanks  ", {"caption MSPlayer=two  blanks"}, {}, {}},
      {"// SB_MSPlayer Player", {}, {}, {}},
      {"//SB_MSPlayer Player", {}, {}, {}},
      {"VERSION 1.0", {}, {}, {}},
      {"SB_MSClose &Quit", {"caption MSExit=&Quit"}, {}, {}},
      {"SB_ControlVolume &Lautstärke",
       {"caption ControlVolume=&Lautstärke"},
       {"caption PMVolume=&Lautstärke", "column PlayList[5]=Lautstärke"},
       {}},
      {"SB_ControlSpeed Tempo", {"caption ControlSpeed=Tempo"}, {"caption PMSpeed=Tempo", "column PlayList[6]=Tempo"}, {}},
      {"MM_LTitle Titel",
       {},
       {"column PlayList[0]=Titel", "column SongList[0]=Titel", "caption LTitle=Titel :", "caption PMSortByTitle=Titel"},
       {}},
      {"MM_LTime &Zeit",
       {},
       {"column PlayList[4]=Zeit", "column SongList[4]=Zeit", "caption PMSortByTime=&Zeit"},
       {}},
      // Captions of access keys alone leave every control as it is, never blank.
      {"MM_LTitle &", {}, {}, {}},
      {"MM_LTime (&Z)", {}, {}, {}},
      {"SB_MSPlayer &&", {"caption MSPlayer=&&"}, {}, {}},
      {"MM_LFile Datei", {}, {"caption LFile=Datei :"}, {}},
      {"MM_LLyric Liedtext", {}, {"caption GBLyric=Liedtext :"}, {}},
      {"MM_BToPlaylist Zur Liste", {}, {"caption BToPlaylist=Zur Liste", "caption PMToPlaylist=Zur Liste"}, {}},
      {"MM_BDelete Löschen", {}, {"caption BDelete=Löschen", "caption PMDeleteItem=Löschen"}, {}},
      {"MM_PMRemoveSelected R", {}, {"caption PMRemoveSelected=R", "caption PMItemRemoveSelected=R"}, {}},
      {"MM_PMRemoveDeadLinks D", {}, {"caption PMRemoveDeadLinks=D", "caption PMItemRemoveDeadLinks=D"}, {}},
      {"MM_PMReset R", {}, {"caption PMVolumeReset=R", "caption PMSpeedReset=R"}, {}},
      {"MM_PMSet S", {}, {"caption PMVolumeSet=S", "caption PMSpeedSet=S"}, {}},
      {"MM_Font Arial", {}, {"font =Arial", "font EFile=Arial"}, {"font =Arial"}},
      {"MM_PageEditor &Editor", {}, {"caption PageEditor=&Editor"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // New recorders for each row, because calls left from the row before would break the
    // comparison.
    Forms forms;
    ApplyLanguageText(c.line, forms.Targets());
    // Every file ends with the two titles; they are checked on their own below.
    auto without_titles = [](std::vector<std::string> calls) {
      // The leftover calls keep their order, so the comparison below still checks the sequence of
      // captions, columns and fonts.
      std::erase_if(calls, [](const std::string& call) { return call.starts_with("title="); });
      return calls;
    };
    // The menus are compared unfiltered, so a title sent to them by mistake would fail here.
    EXPECT_EQ(forms.menus.calls, c.menus);
    EXPECT_EQ(without_titles(forms.manager.calls), c.manager);
    EXPECT_EQ(without_titles(forms.configuration.calls), c.configuration);
  }
}

TEST(LanguageApplier, TitlesFollowTheMenuCaptionsWithoutAccessKeys) {
  Forms forms;
  // The recorder answers Caption() from this map, so filling it by hand plays the part of menus
  // that already have captions, without adding to the recorded calls.
  forms.menus.captions["MSMusicManager"] = "&Music Manager";
  forms.menus.captions["MSConfiguration"] = "&Configuration";
  ApplyLanguageText("SB_MSConfiguration &Einstellungen\r\n", forms.Targets());
  EXPECT_THAT(forms.manager.calls, ElementsAre("title=Music Manager"));
  // The line of this text changes the menu caption first and the title is read afterwards. With
  // the opposite order the title would still be "Configuration".
  EXPECT_THAT(forms.configuration.calls, ElementsAre("title=Einstellungen"));

  ApplyLanguageText("SB_MSConfiguration &\r\n", forms.Targets());
  // The menu keeps the caption it had, and the title with it: never blank.
  EXPECT_EQ(forms.menus.captions["MSConfiguration"], "&Einstellungen");
  // back() is needed because the list still holds the title from the first run.
  EXPECT_EQ(forms.configuration.calls.back(), "title=Einstellungen");
}

// "broken" has no value, "SB_Unknown" is no known key and one line is empty, yet the lines after
// them still apply. The last line counts without a line end.
TEST(LanguageApplier, LaterLinesWinAndMalformedLinesAreSkippedOneByOne) {
  Forms forms;
  ApplyLanguageText("SB_MSHelp One\r\nbroken\r\nSB_Unknown x\r\n\r\nSB_MSHelp Two\r\nSB_MSCantavox Web", forms.Targets());
  EXPECT_EQ(forms.menus.captions["MSHelp"], "Two");
  EXPECT_EQ(forms.menus.captions["MSCantavox"], "Web");
}

TEST(LanguageApplier, LineFeedOnlyFileAppliesEveryLine) {
  Forms forms;
  ApplyLanguageText("SB_MSHelp Hilfe\nSB_MSPlayer Spieler\n", forms.Targets());
  EXPECT_EQ(forms.menus.captions["MSHelp"], "Hilfe");
  EXPECT_EQ(forms.menus.captions["MSPlayer"], "Spieler");
}

TEST(LanguageApplier, MissingFormsAreLeftOut) {
  RecordingLanguageTarget manager;
  // The text holds a menu key's caption too, but the menus pointer is null, so just the manager's
  // share is carried out. The full list is compared, which also proves that no title was sent.
  ApplyLanguageText("SB_ControlVolume Vol\r\nMM_Font Arial", {nullptr, &manager, nullptr});
  // Without the menus there is no caption to take the titles from.
  EXPECT_THAT(manager.calls, ElementsAre("caption PMVolume=Vol", "column PlayList[5]=Vol", "font =Arial", "font EFile=Arial"));
}

TEST(LanguageKeys, TableHoldsEightyTwoDistinctKeysWithTargets) {
  std::set<std::string_view> seen;
  for (const LanguageKey& key : LanguageKeys()) {
    // insert() reports false for a key already in the set, which is how a repeated key is caught
    // and named.
    EXPECT_TRUE(seen.insert(key.key).second) << key.key;
    EXPECT_FALSE(key.targets.empty()) << key.key;
    EXPECT_TRUE(key.key.starts_with("SB_") || key.key.starts_with("MM_") || key.key.starts_with("CF_")) << key.key;
  }
  EXPECT_EQ(seen.size(), 82u);
  // The lookup returns a pointer into the table, so addresses are compared. This ties the test to
  // the last entry: adding a key means changing the count, and adding it at the end means changing
  // these checks as well.
  EXPECT_EQ(FindLanguageKey("CF_BAssociateFLAC"), &LanguageKeys().back());
  // ASSERT stops the test here, so that targets[0] is not read from an empty list.
  ASSERT_EQ(LanguageKeys().back().targets.size(), 1u);
  EXPECT_EQ(LanguageKeys().back().targets[0].form, LanguageForm::kConfiguration);
  EXPECT_EQ(LanguageKeys().back().targets[0].control, "BAssociateFLAC");
  // The lookup is exact about letter case; lower case finds nothing.
  EXPECT_EQ(FindLanguageKey("mm_pmset"), nullptr);
}

// A language folder of files in a scratch directory.
class LanguageFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder is named after the running test, so two tests do not share files. It is removed
    // first in case an aborted run left something in it.
    directory_ = std::filesystem::path(MELODECK_TEST_TMP_DIR) /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(directory_);
    std::filesystem::create_directories(directory_);
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }
  void Write(const std::string& name, const std::string& text) {
    // Binary mode keeps the bytes as given, with no line end translation. The temporary stream
    // closes at the end of the statement, so the file is complete before a test reads it.
    std::ofstream(directory_ / (name + ".LANGUAGE"), std::ios::binary) << text;
  }
  // The closing slash is needed because file names are simply appended to this text.
  std::string Directory() const { return directory_.string() + "/"; }

  std::filesystem::path directory_;
  Forms forms_;
};

TEST_F(LanguageFolder, ChoosingResetsToEnglishFirst) {
  Write("ENGLISH", "SB_MSHelp &Help\r\nMM_BFont &Font\r\nSB_MSConfiguration &Configuration\r\n");
  Write("GERMAN", "SB_MSHelp &Hilfe\r\nSB_MSConfiguration &Einstellungen\r\n");
  std::vector<std::string> stored;
  auto store = [&stored](const std::string& name) { stored.push_back(name); };
  forms_.manager.SetCaption("BFont", "Schrift");  // left over from an earlier choice
  // English applies first and German over it. GERMAN has no MM_BFont line, so the button ends with
  // the English "&Font" and not with the leftover "Schrift".
  ChooseLanguage(Directory(), "GERMAN", store, forms_.Targets());
  EXPECT_THAT(stored, ElementsAre("GERMAN"));
  EXPECT_EQ(forms_.menus.captions["MSHelp"], "&Hilfe");
  EXPECT_EQ(forms_.manager.captions["BFont"], "&Font");
  // English has already set a configuration title in the same call, so the last one counts.
  EXPECT_EQ(forms_.configuration.calls.back(), "title=Einstellungen");
}

TEST_F(LanguageFolder, AMissingChoiceIsStoredAsChosenButEnglishApplies) {
  Write("ENGLISH", "SB_MSHelp &Help\r\n");
  std::vector<std::string> stored;
  ChooseLanguage(Directory(), "KLINGON", [&stored](const std::string& name) { stored.push_back(name); },
                 forms_.Targets());
  EXPECT_THAT(stored, ElementsAre("KLINGON"));
  EXPECT_EQ(forms_.menus.captions["MSHelp"], "&Help");
}

TEST_F(LanguageFolder, StartUpAppliesTheStoredFileAloneOrEnglish) {
  Write("ENGLISH", "SB_MSHelp &Help\r\nSB_MSPlayer &Player\r\n");
  Write("GERMAN", "SB_MSHelp &Hilfe\r\n");
  EXPECT_EQ(ApplyStoredLanguage(Directory(), "GERMAN", forms_.Targets()), "GERMAN");
  // count() is used because operator[] would add the key. Zero shows that start-up, unlike
  // choosing, does not lay English underneath.
  EXPECT_EQ(forms_.menus.captions.count("MSPlayer"), 0u);
  EXPECT_EQ(forms_.menus.captions["MSHelp"], "&Hilfe");
  // FRENCH has no file here, so English is applied and its name is returned in place of the stored
  // one.
  EXPECT_EQ(ApplyStoredLanguage(Directory(), "FRENCH", forms_.Targets()), "ENGLISH");
  EXPECT_EQ(forms_.menus.captions["MSHelp"], "&Help");
}

TEST_F(LanguageFolder, AnUnreadableFileChangesNothingNotEvenTitles) {
  EXPECT_FALSE(ApplyLanguageFile(Directory() + "NONE.LANGUAGE", forms_.Targets()));
  // The folder is empty, so even the English fallback cannot be read. The name returned is still
  // ENGLISH.
  EXPECT_EQ(ApplyStoredLanguage(Directory(), "NONE", forms_.Targets()), "ENGLISH");
  EXPECT_TRUE(forms_.menus.calls.empty());
  EXPECT_TRUE(forms_.manager.calls.empty());
  EXPECT_TRUE(forms_.configuration.calls.empty());
}

TEST_F(LanguageFolder, AFileFarLargerThanAnyLanguageIsNotRead) {
  std::string huge = "SB_MSHelp &Hilfe\r\n";
  // Blanks after the first line pad the file to one byte over the limit without changing what it
  // says, so size alone decides.
  huge.resize(kMaxLanguageFileBytes + 1, ' ');
  Write("HUGE", huge);
  EXPECT_FALSE(ApplyLanguageFile(Directory() + "HUGE.LANGUAGE", forms_.Targets()));
  EXPECT_TRUE(forms_.menus.calls.empty());
  // Exactly the limit is still accepted, and the padding adds no further call that matters to the
  // caption.
  huge.resize(kMaxLanguageFileBytes);
  Write("HUGE", huge);
  EXPECT_TRUE(ApplyLanguageFile(Directory() + "HUGE.LANGUAGE", forms_.Targets()));
  EXPECT_EQ(forms_.menus.captions["MSHelp"], "&Hilfe");
}

}  // namespace
}  // namespace melodeck::config
