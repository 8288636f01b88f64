// The delivered language files applied to the real Music Manager window, every
// caption read back as the user sees it.
#include "config/music_manager_language.h"

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "config/language_file.h"
#include "config/language_keys.h"
#include "forms/program_files.h"
#include "testing/wintest.h"
#include "config/tests/recording_language_target.h"

namespace melodeck::config {
namespace {

std::wstring Wide(const std::string& text) {
  // One character more than the bytes keeps the buffer from being empty. The result cannot need
  // more room, since a byte never yields more than one wide character in the code pages used here.
  std::wstring wide(text.size() + 1, L'\0');
  // CP_ACP is the system code page, so the expected text depends on the locale the test runs in,
  // just as captions handed to the controls as bytes do.
  const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                                    static_cast<int>(wide.size()));
  // Cuts the buffer to the characters written. Empty input makes the call return 0, which gives an
  // empty text.
  wide.resize(static_cast<size_t>(n > 0 ? n : 0));
  return wide;
}

std::string ReadBytes(const std::string& path) {
  // Binary mode keeps CR LF and double-byte captions unchanged. A file that cannot be opened reads
  // as an empty string.
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Carries the wanted id into the enumeration callback and the window found back out.
struct FindById {
  int id;
  HWND found;
};

BOOL CALLBACK MatchId(HWND window, LPARAM data) {
  auto* find = reinterpret_cast<FindById*>(data);
  // TRUE goes on to the next window and FALSE ends the enumeration, so the first match is the one
  // kept.
  if (GetDlgCtrlID(window) != find->id) return TRUE;
  find->found = window;
  return FALSE;
}

HWND Descendant(HWND root, int id) {
  FindById find{id, nullptr};
  // EnumChildWindows also visits children of children, which GetDlgItem does not. The result stays
  // null when no window has the id.
  EnumChildWindows(root, &MatchId, reinterpret_cast<LPARAM>(&find));
  return find.found;
}

// Runs the applier against a real MusicManager through its adapter, while a recorder takes the
// place of the main form. The recorder is needed for the window title, which is read from the menu
// captions. Shown() reads one target back from the controls and ExpectShows() compares a whole
// file with it.
class MusicManagerLanguageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The files are copied to a scratch folder so that NOFONT can be put beside them without
    // touching the delivered ones.
    directory_ = wintest::ScratchDirectory("mm_language") + "\\";
    const std::string delivered = MELODECK_LANGUAGE_DIR;
    for (const char* name : {"ENGLISH", "GERMAN", "KOREAN"}) {
      std::ofstream(directory_ + name + ".LANGUAGE", std::ios::binary)
          << ReadBytes(delivered + name + ".LANGUAGE");
    }
    // German without the Font button's line.
    std::string no_font;
    const std::string german = ReadBytes(delivered + "GERMAN.LANGUAGE");
    for (size_t start = 0; start < german.size();) {
      size_t end = german.find('\n', start);
      // end becomes the position after the line feed, so each piece keeps its own line end. A last
      // line without one runs to the end of the text.
      end = end == std::string::npos ? german.size() : end + 1;
      // Nine characters are "MM_BFont" and the blank after it. The blank keeps a longer key with
      // the same beginning from being dropped as well.
      if (german.compare(start, 9, "MM_BFont ") != 0) {
        no_font += german.substr(start, end - start);
      }
      start = end;
    }
    std::ofstream(directory_ + "NOFONT.LANGUAGE", std::ios::binary) << no_font;
    manager_ = std::make_unique<MusicManager>("", nullptr, nullptr);
    adapter_ = std::make_unique<MusicManagerLanguage>(*manager_);
    targets_.main_form = &menus_;
    targets_.music_manager = adapter_.get();
  }
  void TearDown() override {
    // The adapter was made from the manager, so it is released first.
    adapter_.reset();
    manager_.reset();
    // Removes the file from the program directory so that it cannot carry over into the next test.
    // The result is ignored, as there may be no such file.
    DeleteFileA((forms::ProgramDirectory() + "HISTORY.PLA").c_str());
  }

  // What the user sees of one target of a key.
  std::wstring Shown(const LanguageTargetRef& ref) {
    const std::string control(ref.control);
    // Column headings are no windows of their own, so the list control is asked for the text by
    // column number.
    if (ref.kind == LanguageTargetKind::kColumn) {
      wchar_t text[256] = {};
      LVCOLUMNW column{};
      column.mask = LVCF_TEXT;
      column.pszText = text;
      column.cchTextMax = 256;
      SendMessageW(manager_->ControlHandle(control), LVM_GETCOLUMNW, ref.column, reinterpret_cast<LPARAM>(&column));
      return text;
    }
    // The order of the names is the order of the tabs, because the index is passed on as the tab
    // number.
    const char* pages[] = {"PagePlaylist", "PageExplorer", "PageEditor"};
    for (int page = 0; page < 3; ++page) {
      if (control != pages[page]) continue;
      wchar_t text[256] = {};
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = text;
      item.cchTextMax = 256;
      SendMessageW(GetDlgItem(manager_->Handle(), MusicManager::kIdTabs), TCM_GETITEMW, page,
                   reinterpret_cast<LPARAM>(&item));
      return text;
    }
    // These are buttons inside a toolbar, without a window handle, so their text is fetched from
    // the bar by command id.
    const std::map<std::string, int> bar = {
        {"BAdd", MusicManager::kIdBAdd}, {"BRemove", MusicManager::kIdBRemove}, {"BSave", MusicManager::kIdBSave}};
    if (bar.count(control)) {
      wchar_t text[256] = {};
      SendMessageW(Descendant(manager_->Handle(), MusicManager::kIdPlaylistBar), TB_GETBUTTONTEXTW,
                   bar.at(control), reinterpret_cast<LPARAM>(text));
      return text;
    }
    // Names starting with PM are read from the manager's own record of captions, not from a
    // control.
    if (control.rfind("PM", 0) == 0) return Wide(manager_->Caption(control));
    HWND window = manager_->ControlHandle(control);
    EXPECT_TRUE(window) << control;
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
  }

  // Every Music Manager caption the file gives, as the window shows it.
  void ExpectShows(const std::string& language) {
    std::map<std::string, std::string> values;
    // Filling a map lets a later line replace an earlier one with the same key, which is also the
    // applier's rule.
    for (const LanguageLine& line : ParseLanguageText(ReadBytes(directory_ + language + ".LANGUAGE"))) {
      values[line.key] = line.value;
    }
    int checked = 0;
    for (const LanguageKey& key : LanguageKeys()) {
      const auto value = values.find(std::string(key.key));
      // A key absent from the file fails at once. ASSERT leaves just this function, and the
      // calling test goes on.
      ASSERT_NE(values.end(), value) << language << " lacks " << key.key;
      for (const LanguageTargetRef& ref : key.targets) {
        // Fonts are skipped because they are no caption, and targets on other forms are not in
        // this window.
        if (ref.form != LanguageForm::kMusicManager || ref.kind == LanguageTargetKind::kFont) continue;
        // Columns are expected without access key marks. Other captions keep them and get the
        // suffix of the target, so "Datei" with the suffix " :" becomes "Datei :".
        const std::string expected = ref.kind == LanguageTargetKind::kColumn
                                         ? StripAccessKeys(value->second)
                                         : value->second + std::string(ref.suffix);
        EXPECT_EQ(Wide(expected), Shown(ref)) << language << " " << key.key << " -> " << ref.control << " "
                                              << ref.column;
        ++checked;
      }
    }
    // Guards against a pass in which the filters above let hardly anything through.
    EXPECT_GT(checked, 50);
    wchar_t title[256] = {};
    GetWindowTextW(manager_->Handle(), title, 256);
    EXPECT_EQ(Wide(StripAccessKeys(values.at("SB_MSMusicManager"))), title);
  }

  std::string directory_;
  std::unique_ptr<MusicManager> manager_;
  std::unique_ptr<MusicManagerLanguage> adapter_;
  RecordingLanguageTarget menus_;
  LanguageTargets targets_;
};

TEST_F(MusicManagerLanguageTest, GermanChangesEveryCaptionAndEnglishRestoresThem) {
  ChooseLanguage(directory_, "ENGLISH", nullptr, targets_);
  ExpectShows("ENGLISH");
  // The English text is kept so that the check further down can show that the caption really
  // changed, which matching each file on its own would not prove if both held the same words.
  const std::wstring english_add = Shown({LanguageForm::kMusicManager, LanguageTargetKind::kCaption, "BAdd", 0, {}});
  ChooseLanguage(directory_, "GERMAN", nullptr, targets_);
  ExpectShows("GERMAN");
  EXPECT_NE(english_add, Shown({LanguageForm::kMusicManager, LanguageTargetKind::kCaption, "BAdd", 0, {}}));
  ChooseLanguage(directory_, "ENGLISH", nullptr, targets_);
  ExpectShows("ENGLISH");
}

TEST_F(MusicManagerLanguageTest, AFileWithoutTheFontButtonKeepsItsEnglishCaption) {
  ChooseLanguage(directory_, "GERMAN", nullptr, targets_);
  // German comes first so that the Font button has a German caption to lose. English is laid
  // underneath on each choice, so a key the file lacks falls back to English and not to the
  // language before.
  ChooseLanguage(directory_, "NOFONT", nullptr, targets_);
  wchar_t text[64] = {};
  GetWindowTextW(manager_->ControlHandle("BFont"), text, 64);
  EXPECT_EQ(std::wstring(L"F&ont"), text);
  GetWindowTextW(manager_->ControlHandle("BChange"), text, 64);
  EXPECT_EQ(std::wstring(L"\u00C4n&dern"), text) << "the rest is German";
}

TEST_F(MusicManagerLanguageTest, CaptionsForControlsNotMadeYetAreKept) {
  // False says that no such control took the text, yet the text can be read back under that name
  // afterwards.
  EXPECT_FALSE(manager_->SetControlCaption("BNotYetMade", "Later"));
  EXPECT_EQ("Later", manager_->Caption("BNotYetMade"));
}

TEST_F(MusicManagerLanguageTest, AltAndAMarkedLetterOpensThatPage) {
  ChooseLanguage(directory_, "GERMAN", nullptr, targets_);
  // Starting on the playlist page makes the switch to the explorer page visible, and the second
  // letter leads back again.
  manager_->ShowPage(ManagerPage::kPlaylist);
  // What the system sends the window for Alt and a letter no control took.
  SendMessageA(manager_->Handle(), WM_SYSCOMMAND, SC_KEYMENU, 'x');
  EXPECT_EQ(ManagerPage::kExplorer, manager_->CurrentPage()) << "E&xplorer";
  SendMessageA(manager_->Handle(), WM_SYSCOMMAND, SC_KEYMENU, 'W');
  EXPECT_EQ(ManagerPage::kPlaylist, manager_->CurrentPage()) << "&Wiedergabeliste";
}

// Run again in a process with a Korean locale, where the system code page is
// 949 and the Korean file's double-byte captions reach the controls whole.
using KoreanLocaleMusicManagerLanguage = MusicManagerLanguageTest;

TEST_F(KoreanLocaleMusicManagerLanguage, KoreanChangesEveryCaptionAndEnglishRestoresThem) {
  // ASSERT, because under another code page the Korean bytes would be converted differently and
  // each later comparison would be pointless.
  ASSERT_EQ(949u, GetACP()) << "run with LC_ALL=ko_KR.UTF-8";
  ChooseLanguage(directory_, "KOREAN", nullptr, targets_);
  ExpectShows("KOREAN");
  // A text written out in Unicode checks the conversion itself. ExpectShows() converts its
  // expected text through the same code page and could not notice an error common to both sides.
  EXPECT_EQ(std::wstring(L"\uCD94\uAC00(&A)"),
            Shown({LanguageForm::kMusicManager, LanguageTargetKind::kCaption, "BAdd", 0, {}}));
  ChooseLanguage(directory_, "ENGLISH", nullptr, targets_);
  ExpectShows("ENGLISH");
}

}  // namespace
}  // namespace melodeck::config
