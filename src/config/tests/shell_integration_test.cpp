// File types, the icon, shortcuts and Clean against the real registry and
// shell; every key and file a test touches is put back as it was.
#include "config/shell_integration.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "forms/program_files.h"
#include "settings/settings_store.h"
#include "testing/wintest.h"

namespace melodeck::config {
namespace {

using namespace std::chrono_literals;

// The fixture saves and clears exactly these keys. An extension added to a button has to be added
// here too, or its key would keep what a test wrote to it.
const char* const kTouchedClassKeys[] = {kFileClass, ".MP3", ".MP2", ".M3u", ".WAV", ".SH", ".PLA", ".VQF",
                                        ".FLAC", ".OGG", ".OGA"};
// The user's own classes, where the player writes.
const std::string kUserClasses = "Software\\Classes\\";

// A key tree as it was: values and subkeys, put back when the test ends.
class KeySnapshot {
 public:
  // Takes the picture when constructed. A key that does not exist is remembered as such, so that
  // the destructor removes whatever a test created there.
  KeySnapshot(HKEY root, std::string path) : root_(root), path_(std::move(path)) {
    forms::UniqueRegistryKey key;
    existed_ = RegOpenKeyExA(root_, path_.c_str(), 0, KEY_READ, key.Receive()) == ERROR_SUCCESS;
    if (existed_) Capture(key.Get(), "");
    else key.Release();
  }
  ~KeySnapshot() {
    // The tree is deleted first, since writing the old values over it would leave the keys and
    // values a test added.
    RegDeleteTreeA(root_, path_.c_str());
    if (!existed_) return;
    for (const std::string& sub : subkeys_) {
      forms::UniqueRegistryKey key;
      // Subkeys are made again from their own list, so one that held no values comes back as well.
      RegCreateKeyExA(root_, (path_ + sub).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Receive(), nullptr);
    }
    for (const auto& [where, value] : values_) {
      // where holds the subkey and the value name, and an empty name is the key's default value.
      wintest::WriteRegistryValue(root_, path_ + where.first, where.second, value.first, value.second.data(),
                                  value.second.size());
    }
  }
  // A copy would delete and restore the same key a second time.
  KeySnapshot(const KeySnapshot&) = delete;
  KeySnapshot& operator=(const KeySnapshot&) = delete;

 private:
  // Walks the tree from the top. sub is the path below path_ with its leading backslash: "" for
  // the key itself, then for example "\OpenWithProgids", so it can be appended to path_ directly.
  void Capture(HKEY key, const std::string& sub) {
    subkeys_.push_back(sub);
    // Names of registry values can have up to 16383 characters, and one more is needed for the
    // terminator.
    char name[16384];
    for (DWORD i = 0;; ++i) {
      // name_size is room on the way in and length on the way out, so it is set anew on each turn.
      // Otherwise a short name would leave too little room for a longer one after it.
      DWORD name_size = sizeof(name), type = 0, size = 0;
      // Without a data buffer the call reports the name, the type and the number of bytes needed.
      // Any failure ends the loop, the normal one being that there are no more values.
      if (RegEnumValueA(key, i, name, &name_size, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
      std::vector<uint8_t> data(size);
      // The first call has replaced the room with the length of the name, so it has to be set
      // again before the data is fetched.
      name_size = sizeof(name);
      RegEnumValueA(key, i, name, &name_size, nullptr, &type, data.data(), &size);
      values_[{sub, name}] = {type, data};
    }
    for (DWORD i = 0;; ++i) {
      DWORD name_size = sizeof(name);
      if (RegEnumKeyExA(key, i, name, &name_size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      forms::UniqueRegistryKey child;
      // A subkey that cannot be opened is passed over together with what lies below it.
      if (RegOpenKeyExA(key, name, 0, KEY_READ, child.Receive()) == ERROR_SUCCESS) Capture(child.Get(), sub + "\\" + name);
    }
  }

  HKEY root_;
  std::string path_;
  bool existed_ = false;
  std::vector<std::string> subkeys_;
  // Maps subkey and value name to type and raw bytes, so values of any type are written back
  // unchanged.
  std::map<std::pair<std::string, std::string>, std::pair<DWORD, std::vector<uint8_t>>> values_;
};

// Answers the questions of the shell functions without showing a dialog and records what they
// asked and told. answer_ok is the reply given to each question.
class AnsweringPrompts final : public ShellPrompts {
 public:
  bool Confirm() override {
    // Counted before the answer is given, so a refused question counts as well.
    ++confirmations;
    return answer_ok;
  }
  void Tell(const std::string& text) override { told.push_back(text); }
  void OpenDefaultApps() override { ++default_apps_opened; }

  bool answer_ok = true;
  int confirmations = 0;
  int default_apps_opened = 0;
  std::vector<std::string> told;
};

// REG_SZ data with its terminator, as a text; "<missing>" or "<type N>" otherwise.
std::string ValueText(HKEY root, const std::string& key, const std::string& name) {
  DWORD type = 0;
  std::vector<uint8_t> data;
  if (!wintest::ReadRegistryValue(root, key, name, &type, &data)) return "<missing>";
  if (type != REG_SZ) return "<type " + std::to_string(type) + ">";
  // Data without a closing zero gets a marker of its own, so a value stored one byte too short
  // fails the comparison.
  if (data.empty() || data.back() != 0) return "<no terminator>";
  return std::string(data.begin(), data.end() - 1);
}

// In the user's classes.
std::string DefaultText(const std::string& key) { return ValueText(HKEY_CURRENT_USER, kUserClasses + key, ""); }
// This value keeps the class an extension had before the player took it over.
std::string BackupText(const std::string& key) {
  return ValueText(HKEY_CURRENT_USER, kUserClasses + key, "Melodeck.Backup");
}
// Presence alone counts here; type and data are read and dropped.
bool InOpenWithProgids(const std::string& extension) {
  DWORD type = 0;
  std::vector<uint8_t> data;
  return wintest::ReadRegistryValue(HKEY_CURRENT_USER, kUserClasses + extension + "\\OpenWithProgids",
                                    "MELODECK.FILE", &type, &data);
}
void SetUserText(const std::string& key, const std::string& name, const std::string& text) {
  // One byte more than the text, so that the terminator is stored with it.
  wintest::WriteRegistryValue(HKEY_CURRENT_USER, kUserClasses + key, name, REG_SZ, text.c_str(), text.size() + 1);
}

// Reads the class string given to a key when it is created. It is no value of the key, so it has
// to be asked for with RegQueryInfoKey.
std::string KeyClass(const std::string& key_path) {
  forms::UniqueRegistryKey key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, (kUserClasses + key_path).c_str(), 0, KEY_READ, key.Receive()) != ERROR_SUCCESS) return "<missing>";
  char key_class[64] = {};
  DWORD size = sizeof(key_class);
  RegQueryInfoKeyA(key.Get(), key_class, &size, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr);
  return key_class;
}

// The key's name as stored, letter case included.
std::string StoredKeyName(const std::string& wanted) {
  char name[256];
  // Opening a key ignores letter case and so cannot tell ".M3u" from ".m3u". Listing the names
  // gives the stored spelling, and lstrcmpiA finds the entry whatever its letters are.
  for (DWORD i = 0;; ++i) {
    DWORD size = sizeof(name);
    forms::UniqueRegistryKey classes;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Classes", 0, KEY_READ, classes.Receive()) != ERROR_SUCCESS) break;
    if (RegEnumKeyExA(classes.Get(), i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    if (lstrcmpiA(name, wanted.c_str()) == 0) return name;
  }
  return "<missing>";
}

// Saves each touched key and then clears it under both the user's and the machine's classes, so a
// test begins without any association. The snapshots put everything back when the fixture is
// destroyed, after a failed test too.
class ShellIntegration : public ::testing::Test {
 protected:
  ShellIntegration() {
    for (const char* key : kTouchedClassKeys) {
      for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        // The snapshot has to come before the deletion in the next lines, or there would be
        // nothing left to put back.
        snapshots_.push_back(std::make_unique<KeySnapshot>(root, kUserClasses + key));
        RegDeleteTreeA(root, (kUserClasses + key).c_str());
        RegDeleteKeyA(root, (kUserClasses + key).c_str());
      }
    }
    // These two keys are saved but not cleared, so a test finds in them what was there before.
    for (const char* key : {"Software\\RegisteredApplications", "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.MP3"})
      snapshots_.push_back(std::make_unique<KeySnapshot>(HKEY_CURRENT_USER, key));
  }

  // Declared before the snapshots and therefore destroyed after them: the saved keys are written
  // back before this cleanup's destructor runs.
  wintest::ScopedRegistryCleanup clean_;
  std::vector<std::unique_ptr<KeySnapshot>> snapshots_;
  AnsweringPrompts prompts_;
  // The blanks in the path make the quotes in the open command matter.
  const std::string program_ = "C:\\Program Files\\Melo Deck\\MELODECK.EXE";
};

TEST_F(ShellIntegration, AssociatingWritesTheClassAndTheButtonsExtensionsExactly) {
  ASSERT_TRUE(AssociateFileTypes(FileTypeGroup::kMp3Mp2M3u, program_, prompts_));
  // One question covers the whole button, although it writes three extensions.
  EXPECT_EQ(1, prompts_.confirmations);
  EXPECT_TRUE(prompts_.told.empty());
  EXPECT_EQ("MELODECK.FILE", DefaultText("MELODECK.FILE"));
  EXPECT_EQ(forms::ProgramDirectory() + "LIRA.ICO", DefaultText("MELODECK.FILE\\DefaultIcon"));
  // The icon is both registered with the class and stored as a setting, and the two have to name
  // the same file.
  EXPECT_EQ(forms::ProgramDirectory() + "LIRA.ICO", ReadSetting(settings::kIconFile, "<none>"));
  EXPECT_EQ("\"C:\\Program Files\\Melo Deck\\MELODECK.EXE\" \"%1\"", DefaultText("MELODECK.FILE\\Shell\\Open\\Command"));
  for (const char* extension : {".MP3", ".MP2", ".M3u"}) {
    EXPECT_EQ("MELODECK.FILE", DefaultText(extension)) << extension;
    // DefaultText() would accept any letter case, so the stored spelling is checked separately.
    EXPECT_EQ(extension, StoredKeyName(extension));
    EXPECT_EQ("QVT", KeyClass(extension)) << extension;
  }
  for (const char* key : {"MELODECK.FILE", "MELODECK.FILE\\DefaultIcon", "MELODECK.FILE\\Shell\\Open\\Command"})
    EXPECT_EQ("QVT", KeyClass(key)) << key;
  // The other buttons' extensions must still have no key. They are associated one after another
  // below.
  for (const char* untouched : {".WAV", ".SH", ".PLA", ".VQF"}) EXPECT_EQ("<missing>", DefaultText(untouched));

  ASSERT_TRUE(AssociateFileTypes(FileTypeGroup::kShPla, program_, prompts_));
  EXPECT_EQ("MELODECK.FILE", DefaultText(".SH"));
  EXPECT_EQ("MELODECK.FILE", DefaultText(".PLA"));
  ASSERT_TRUE(AssociateFileTypes(FileTypeGroup::kWav, program_, prompts_));
  ASSERT_TRUE(AssociateFileTypes(FileTypeGroup::kVqf, program_, prompts_));
  EXPECT_EQ("MELODECK.FILE", DefaultText(".WAV"));
  EXPECT_EQ("MELODECK.FILE", DefaultText(".VQF"));
}

TEST_F(ShellIntegration, CancelWritesNothing) {
  prompts_.answer_ok = false;
  EXPECT_FALSE(AssociateFileTypes(FileTypeGroup::kMp3Mp2M3u, program_, prompts_));
  // The question must have been asked once, which shows that the refusal and not some earlier
  // failure stopped the work.
  EXPECT_EQ(1, prompts_.confirmations);
  EXPECT_FALSE(wintest::RegistryKeyExists(HKEY_CURRENT_USER, kUserClasses + "MELODECK.FILE"));
  EXPECT_FALSE(wintest::RegistryKeyExists(HKEY_CURRENT_USER, kUserClasses + ".MP3"));
  // This relies on the vendor key being absent when the test starts.
  EXPECT_FALSE(wintest::RegistryKeyExists(HKEY_CURRENT_USER, "Software\\QVT"));
}

TEST_F(ShellIntegration, AnExistingExtensionKeyKeepsItsOtherValuesAndKeys) {
  // Builds an extension key as another program would leave it: a default class, a further value
  // and a subkey.
  SetUserText(".MP3", "", "mp3file");
  SetUserText(".MP3", "Content Type", "audio/mpeg");
  SetUserText(".MP3\\OpenWithProgids", "mp3file", "");
  ASSERT_TRUE(AssociateFileTypes(FileTypeGroup::kMp3Mp2M3u, program_, prompts_));
  EXPECT_EQ("MELODECK.FILE", DefaultText(".MP3"));
  // The earlier class moves into the backup value when the default is replaced.
  EXPECT_EQ("mp3file", BackupText(".MP3"));
  EXPECT_TRUE(InOpenWithProgids(".MP3"));
  EXPECT_EQ("audio/mpeg", ValueText(HKEY_CURRENT_USER, kUserClasses + ".MP3", "Content Type"));
  // An empty text means that the entry is still there, since an absent one would read "<missing>".
  EXPECT_EQ("", ValueText(HKEY_CURRENT_USER, kUserClasses + ".MP3\\OpenWithProgids", "mp3file"));
}

// Another program's association survives associating, Clean, associating
// again and undoing once more: each undo gives it back, and nothing else in
// the key changes.
TEST_F(ShellIntegration, AnotherProgramsAssociationComesBackEachTime) {
  SetUserText(".MP3", "", "OtherPlayer.mp3");
  SetUserText(".MP3", "Content Type", "audio/mpeg");
  SetUserText(".MP3\\OpenWithProgids", "OtherPlayer.mp3", "");
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(AssociateFileTypes(FileTypeGroup::kMp3Mp2M3u, program_, prompts_));
    // Twice in a row: our own class is never kept as the one to go back to.
    ASSERT_TRUE(AssociateFileTypes(FileTypeGroup::kMp3Mp2M3u, program_, prompts_));
    EXPECT_EQ("MELODECK.FILE", DefaultText(".MP3"));
    EXPECT_EQ("OtherPlayer.mp3", BackupText(".MP3"));
    // .MP2 had no class before, so there is nothing to keep for it.
    EXPECT_EQ("<missing>", BackupText(".MP2"));
    // Clean quits the program, so it runs in a process of its own. The argument tells the probe
    // how to answer, and 30 seconds is the longest it may take.
    wintest::ProgramResult result = wintest::RunProgram(std::string("\"") + MELODECK_CLEAN_PROBE + "\" ok", 30s);
    ASSERT_EQ(0u, result.exit_code);
    // Clean puts the kept class back as the default and removes the backup value and the player's
    // own entry under OpenWithProgids. The other program's entry stays.
    EXPECT_EQ("OtherPlayer.mp3", DefaultText(".MP3"));
    EXPECT_EQ("<missing>", BackupText(".MP3"));
    EXPECT_FALSE(InOpenWithProgids(".MP3"));
    EXPECT_EQ("", ValueText(HKEY_CURRENT_USER, kUserClasses + ".MP3\\OpenWithProgids", "OtherPlayer.mp3"));
    EXPECT_EQ("audio/mpeg", ValueText(HKEY_CURRENT_USER, kUserClasses + ".MP3", "Content Type"));
    // Keys that held nothing but ours are gone, and so is the class.
    EXPECT_FALSE(wintest::RegistryKeyExists(HKEY_CURRENT_USER, kUserClasses + ".MP2"));
    EXPECT_FALSE(wintest::RegistryKeyExists(HKEY_CURRENT_USER, kUserClasses + "MELODECK.FILE"));
    EXPECT_EQ("<missing>", ValueText(HKEY_CURRENT_USER, "Software\\RegisteredApplications", "Melodeck"));
  }
}

TEST_F(ShellIntegration, CleanLeavesTheClassOfAnotherInstallation) {
  // The same probe undoes the association in the test above, where the class opens the program
  // under program_. Here the open command names a program in another folder, and then both the
  // class and the extension stay.
  ASSERT_TRUE(AssociateFileTypes(FileTypeGroup::kWav, "D:\\Other Place\\Melodeck\\MELODECK.EXE", prompts_));
  ASSERT_EQ(0u, wintest::RunProgram(std::string("\"") + MELODECK_CLEAN_PROBE + "\" ok", 30s).exit_code);
  EXPECT_EQ("MELODECK.FILE", DefaultText(".WAV"));
  EXPECT_EQ("\"D:\\Other Place\\Melodeck\\MELODECK.EXE\" \"%1\"", DefaultText("MELODECK.FILE\\Shell\\Open\\Command"));
}

TEST_F(ShellIntegration, TheProgramIsListedForEveryTypeItOpens) {
  ASSERT_TRUE(AssociateFileTypes(FileTypeGroup::kFlacOgg, program_, prompts_));
  for (const char* extension : {".FLAC", ".OGG", ".OGA"}) {
    EXPECT_EQ("MELODECK.FILE", DefaultText(extension)) << extension;
    EXPECT_TRUE(InOpenWithProgids(extension)) << extension;
  }
  EXPECT_EQ("Software\\QVT\\MELODECK\\Capabilities",
            ValueText(HKEY_CURRENT_USER, "Software\\RegisteredApplications", "Melodeck"));
  // .MP3 and .WAV belong to other buttons, so pressing one button lists the program as able to
  // open their types too.
  for (const char* extension : {".MP3", ".WAV", ".FLAC", ".OGA"})
    EXPECT_EQ("MELODECK.FILE",
              ValueText(HKEY_CURRENT_USER, "Software\\QVT\\MELODECK\\Capabilities\\FileAssociations", extension));
  // No choice of the user stands in the way of these extensions, so the settings page is not
  // opened.
  EXPECT_EQ(0, prompts_.default_apps_opened);
}

// When a key, or a value in it, last changed; zero when there is no such key.
uint64_t LastWriteTime(HKEY root, const std::string& path) {
  forms::UniqueRegistryKey key;
  // Zero for an absent key also lets a before and after comparison notice a key that has been
  // created: 0 before, a time afterwards.
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, key.Receive()) != ERROR_SUCCESS) return 0;
  FILETIME written{};
  RegQueryInfoKeyA(key.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, &written);
  // Joins the two 32-bit halves into one number. A high part of 1 and a low part of 5 give
  // 4294967296 + 5 = 4294967301. Widening before the shift keeps the high half from being lost.
  return (uint64_t{written.dwHighDateTime} << 32) | written.dwLowDateTime;
}

// This user's token as a standard user holds it: the Administrators group
// only denies, and every privilege but change notification is gone.
forms::UniqueKernelHandle StandardUserToken() {
  forms::UniqueKernelHandle own;
  forms::UniqueKernelHandle restricted;
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID administrators = nullptr;
  // Either failure returns an empty handle, which the caller has to test. If the token cannot be
  // opened, the group's SID is never allocated and needs no freeing.
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, own.Receive()) ||
      !AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                &administrators))
    return restricted;
  SID_AND_ATTRIBUTES deny_only{administrators, 0};
  HANDLE made = nullptr;
  // The new handle goes to its owner just when the call succeeds, so on failure the function
  // returns an empty one.
  if (CreateRestrictedToken(own.Get(), DISABLE_MAX_PRIVILEGE, 1, &deny_only, 0, nullptr, 0, nullptr, &made))
    restricted.Reset(made);
  // The SID comes from AllocateAndInitializeSid and is freed here whether or not the token was
  // made.
  FreeSid(administrators);
  return restricted;
}

// A standard user associates every type: all of it lands in their own
// classes, and the machine's classes, registered applications and vendor key
// are not written at all. (Wine lets such a token write wherever the full one
// may, so the machine keys' last-write times tell whether anything went there.)
TEST_F(ShellIntegration, AStandardUserAssociatesPerUserAndLeavesTheMachineKeysAlone) {
  std::vector<std::string> machine_keys = {"Software", "Software\\Classes", "Software\\RegisteredApplications",
                                           "Software\\QVT"};
  for (const char* key : kTouchedClassKeys) machine_keys.push_back(kUserClasses + key);
  std::map<std::string, uint64_t> written_before;
  // Taken after the fixture has cleared the machine's classes, because those deletions change the
  // times themselves.
  for (const std::string& key : machine_keys) written_before[key] = LastWriteTime(HKEY_LOCAL_MACHINE, key);

  forms::UniqueKernelHandle token = StandardUserToken();
  ASSERT_TRUE(token);
  // From here to RevertToSelf() the thread acts with the reduced token. No ASSERT may stand in
  // between, since it would leave the function and the thread would keep that token.
  ASSERT_TRUE(ImpersonateLoggedOnUser(token.Get()));
  bool associated = true;
  for (FileTypeGroup group : {FileTypeGroup::kMp3Mp2M3u, FileTypeGroup::kWav, FileTypeGroup::kShPla,
                              FileTypeGroup::kVqf, FileTypeGroup::kFlacOgg})
    associated = AssociateFileTypes(group, program_, prompts_) && associated;
  RevertToSelf();

  EXPECT_TRUE(associated);
  // front() is evaluated just when the check fails, and then the list has an entry to show.
  EXPECT_TRUE(prompts_.told.empty()) << prompts_.told.front();
  for (const char* extension : {".MP3", ".WAV", ".SH", ".PLA", ".VQF", ".FLAC", ".OGG"})
    EXPECT_EQ("MELODECK.FILE", DefaultText(extension)) << extension;
  EXPECT_EQ("\"C:\\Program Files\\Melo Deck\\MELODECK.EXE\" \"%1\"", DefaultText("MELODECK.FILE\\Shell\\Open\\Command"));
  EXPECT_EQ("Software\\QVT\\MELODECK\\Capabilities",
            ValueText(HKEY_CURRENT_USER, "Software\\RegisteredApplications", "Melodeck"));
  for (const std::string& key : machine_keys)
    EXPECT_EQ(written_before[key], LastWriteTime(HKEY_LOCAL_MACHINE, key)) << "HKEY_LOCAL_MACHINE\\" << key;
}

// Windows 8 and later ignore a default written while the user's own choice stands.
TEST_F(ShellIntegration, AUserChoiceIsNamedAndDefaultAppsOpened) {
  // The length 16 is the 15 characters of "OtherPlayer.mp3" and the terminator. The key lies below
  // FileExts\.MP3, which the fixture has saved, so it disappears again after the test.
  wintest::WriteRegistryValue(HKEY_CURRENT_USER,
                              "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.MP3\\UserChoice",
                              "ProgId", REG_SZ, "OtherPlayer.mp3", 16);
  ASSERT_TRUE(AssociateFileTypes(FileTypeGroup::kMp3Mp2M3u, program_, prompts_));
  // Associating still succeeds and reports once for the whole button. The message names .MP3 and
  // leaves out .MP2, for which no choice was set.
  ASSERT_EQ(1u, prompts_.told.size());
  EXPECT_NE(std::string::npos, prompts_.told[0].find(".MP3")) << prompts_.told[0];
  EXPECT_EQ(std::string::npos, prompts_.told[0].find(".MP2")) << prompts_.told[0];
  EXPECT_EQ(1, prompts_.default_apps_opened);
}

TEST_F(ShellIntegration, ChangeIconLoadsBeforeItStoresAndRegistersAtOnce) {
  ASSERT_TRUE(AssociateFileTypes(FileTypeGroup::kWav, program_, prompts_));
  const std::string before = DefaultText("MELODECK.FILE\\DefaultIcon");

  std::string not_icon = wintest::ScratchDirectory("change_icon") + "\\NOTANICON.ICO";
  // The name ends like an icon but the content is text, so the refusal has to come from loading
  // the file.
  std::ofstream(not_icon) << "no icon here";
  EXPECT_FALSE(ChangeFileIcon(not_icon, program_, prompts_));
  ASSERT_EQ(1u, prompts_.told.size());
  EXPECT_NE(std::string::npos, prompts_.told[0].find(not_icon));
  // The setting and the registered icon must both be as before. Storing first and loading
  // afterwards would leave them pointing at an unusable file.
  EXPECT_EQ(before, ReadSetting(settings::kIconFile, "<none>"));
  EXPECT_EQ(before, DefaultText("MELODECK.FILE\\DefaultIcon"));

  // make_preferred() turns the slashes into backslashes, so that the stored text can be compared
  // letter by letter.
  std::string icon = std::filesystem::path(std::string(MELODECK_SOURCE_DIR) + "/assets/LIRA.ICO").make_preferred().string();
  EXPECT_TRUE(ChangeFileIcon(icon, program_, prompts_));
  // Still the one message from the refused file; the good icon adds none.
  EXPECT_EQ(1u, prompts_.told.size());
  EXPECT_EQ(icon, ReadSetting(settings::kIconFile, "<none>"));
  EXPECT_EQ(icon, DefaultText("MELODECK.FILE\\DefaultIcon"));
  // The one confirmation counted comes from associating at the top of the test.
  EXPECT_EQ(0, prompts_.confirmations - 1);  // Change Icon asks nothing
}

struct ReadLink {
  bool loaded = false;
  std::string path, description, arguments, directory, icon;
  // Starts at 1 so that the 0 expected later has to come from the link itself and not from the
  // initial value.
  WORD hotkey = 1;
};

// Loads a link file through the shell and copies its fields. loaded stays false if the object
// cannot be made or the file cannot be read, so callers check it before trusting the fields.
ReadLink ReadShortcut(const std::string& link_path) {
  ReadLink result;
  CoInitialize(nullptr);
  IShellLinkA* link = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                 reinterpret_cast<void**>(&link)))) {
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      // Widens byte by byte, which is right for paths in ASCII.
      std::wstring wide(link_path.begin(), link_path.end());
      result.loaded = SUCCEEDED(file->Load(wide.c_str(), STGM_READ));
      file->Release();
    }
    char text[MAX_PATH] = {};
    int icon_index = 0;
    // SLGP_RAWPATH returns the path as it is stored in the link.
    link->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH);
    result.path = text;
    // Emptied before each call, so that a field the link does not hold reads as empty and does not
    // repeat the one before.
    text[0] = 0;
    link->GetDescription(text, MAX_PATH);
    result.description = text;
    text[0] = 0;
    link->GetArguments(text, MAX_PATH);
    result.arguments = text;
    text[0] = 0;
    link->GetWorkingDirectory(text, MAX_PATH);
    result.directory = text;
    text[0] = 0;
    link->GetIconLocation(text, MAX_PATH, &icon_index);
    result.icon = text;
    link->GetHotkey(&result.hotkey);
    link->Release();
  }
  // Balances the CoInitialize above, after the link has been released.
  CoUninitialize();
  return result;
}

TEST_F(ShellIntegration, ShortcutHoldsTheTargetAndTheDescriptionOnly) {
  std::string folder = wintest::ScratchDirectory("shortcut");
  std::string link = folder + "\\MELODECK.lnk";
  std::string why;
  ASSERT_TRUE(WriteShortcut(link, "C:\\Program Files\\Melo Deck\\MELODECK.EXE", &why)) << why;
  // A link that is already there must not make the second writing fail.
  ASSERT_TRUE(WriteShortcut(link, "C:\\Program Files\\Melo Deck\\MELODECK.EXE", &why)) << why;  // overwrites
  ReadLink read = ReadShortcut(link);
  ASSERT_TRUE(read.loaded);
  EXPECT_EQ("C:\\Program Files\\Melo Deck\\MELODECK.EXE", read.path);
  EXPECT_EQ("MELODECK", read.description);
  // The fields the program does not set have to read back empty, and the hotkey as 0.
  EXPECT_EQ("", read.arguments);
  EXPECT_EQ("", read.directory);
  EXPECT_EQ("", read.icon);
  EXPECT_EQ(0, read.hotkey);

  // The name of 260 characters alone is past the limit for a path, so the refusal does not depend
  // on how long the scratch folder's path is.
  std::string too_long = folder + "\\" + std::string(260, 'x') + "\\MELODECK.lnk";
  EXPECT_FALSE(WriteShortcut(too_long, "C:\\MELODECK.EXE", &why));
  EXPECT_NE(std::string::npos, why.find("longer")) << why;
}

TEST_F(ShellIntegration, DesktopShortcutPointsAtTheProgramDirectory) {
  char desktop[MAX_PATH] = {};
  ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, desktop, CSIDL_DESKTOPDIRECTORY, TRUE));
  const std::filesystem::path link = std::filesystem::path(desktop) / "MELODECK.lnk";
  const std::filesystem::path kept = std::filesystem::path(desktop) / "MELODECK.lnk.kept-by-test";
  std::error_code ignored;
  // This is the real desktop, so a link already there is moved aside and brought back at the end.
  // From here on the test uses EXPECT, because a failed ASSERT would return before the link is put
  // back.
  if (std::filesystem::exists(link)) std::filesystem::rename(link, kept, ignored);

  prompts_.answer_ok = false;
  EXPECT_FALSE(MakeShortcut(ShortcutFolder::kDesktop, nullptr, prompts_));
  // The absent file shows that the refusal came before any writing. The same call then succeeds
  // with the other answer.
  EXPECT_FALSE(std::filesystem::exists(link));
  prompts_.answer_ok = true;
  EXPECT_TRUE(MakeShortcut(ShortcutFolder::kDesktop, nullptr, prompts_));
  EXPECT_TRUE(prompts_.told.empty());
  ReadLink read = ReadShortcut(link.string());
  EXPECT_TRUE(read.loaded);
  // The target is built from the program directory and not from a path handed in, unlike in
  // WriteShortcut().
  EXPECT_EQ(forms::ProgramDirectory() + "MELODECK.EXE", read.path);
  EXPECT_EQ("MELODECK", read.description);

  // The test's own link goes first, so that the name is free for the one moved aside.
  std::filesystem::remove(link, ignored);
  if (std::filesystem::exists(kept)) std::filesystem::rename(kept, link, ignored);
}

TEST_F(ShellIntegration, CleanRemovesOnlyThePlayersKeysAndQuits) {
  ASSERT_TRUE(AssociateFileTypes(FileTypeGroup::kMp3Mp2M3u, program_, prompts_));
  WriteSetting(settings::kTintR, 50);
  WriteSetting(settings::kLanguage, "GERMAN");
  // A second product and a value directly in the vendor key stand beside the player's key, to show
  // that Clean does not take the whole vendor key. The four bytes are the number 1, lowest byte
  // first.
  wintest::WriteRegistryValue(HKEY_CURRENT_USER, "Software\\QVT\\OTHERPRODUCT", "Keep", REG_DWORD, "\1\0\0\0", 4);
  wintest::WriteRegistryValue(HKEY_CURRENT_USER, "Software\\QVT", "Vendor", REG_SZ, "v", 2);

  // The probe ends with 3 when the question is refused, and the settings must still be there.
  EXPECT_EQ(3u, wintest::RunProgram(std::string("\"") + MELODECK_CLEAN_PROBE + "\" cancel", 30s).exit_code);
  EXPECT_TRUE(wintest::RegistryKeyExists(HKEY_CURRENT_USER, "Software\\QVT\\MELODECK\\PL"));

  wintest::ProgramResult result = wintest::RunProgram(std::string("\"") + MELODECK_CLEAN_PROBE + "\" ok", 30s);
  // Checked apart from the exit code, so that a probe that hangs is told from one that ends with
  // an error.
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(0u, result.exit_code);
  EXPECT_FALSE(wintest::RegistryKeyExists(HKEY_CURRENT_USER, "Software\\QVT\\MELODECK"));
  EXPECT_TRUE(wintest::RegistryKeyExists(HKEY_CURRENT_USER, "Software\\QVT\\OTHERPRODUCT"));
  DWORD type = 0;
  std::vector<uint8_t> data;
  // The vendor key outlives the player's key as long as it holds something of others.
  EXPECT_TRUE(wintest::ReadRegistryValue(HKEY_CURRENT_USER, "Software\\QVT", "Vendor", &type, &data));
  // This program's associations are undone with its keys.
  EXPECT_EQ("<missing>", DefaultText(".MP3"));
  EXPECT_FALSE(wintest::RegistryKeyExists(HKEY_CURRENT_USER, kUserClasses + "MELODECK.FILE"));
}

}  // namespace
}  // namespace melodeck::config
