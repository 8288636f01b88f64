// Associations that can be undone: what is kept, what is put back, and the
// commands that tell one installation's class from another's.
#include "settings/file_associations.h"

#include <gtest/gtest.h>

#include <set>

namespace melodeck::associations {
namespace {

using Text = std::optional<std::string>;

TEST(FileAssociations, EveryButtonHasItsExtensionsAndNoExtensionIsTwice) {
  std::set<std::string> seen;
  // insert().second is false for a key already seen; the streamed extension then names the
  // duplicate.
  for (const std::string& extension : AllExtensionKeys()) EXPECT_TRUE(seen.insert(extension).second) << extension;
  ASSERT_EQ(5u, FileTypeKinds().size());
  const FileTypeKind& flac = FileTypeKinds().back();
  EXPECT_STREQ("BAssociateFLAC", flac.button);
  EXPECT_STREQ("FLAC, OGG", flac.caption);
  EXPECT_EQ((std::vector<std::string>{".FLAC", ".OGG", ".OGA"}),
            std::vector<std::string>(flac.extensions.begin(), flac.extensions.end()));
}

TEST(FileAssociations, AssociatingKeepsTheDefaultItReplacesOnce) {
  struct Case {
    // Nullopt means the value is absent, a different input from an empty text. The 16-character
    // case is 15 characters plus a stored zero, and the kept text must come out without that zero.
    Text current, backup;
    BackupAction action;
    // Empty unless the action is kWrite. With no default and a stale backup the action is kDelete,
    // so a later undo cannot bring Stale.mp3 back.
    std::string kept;
  } cases[] = {
      {"OtherPlayer.mp3", std::nullopt, BackupAction::kWrite, "OtherPlayer.mp3"},
      {"OtherPlayer.mp3", "Older.mp3", BackupAction::kWrite, "OtherPlayer.mp3"},  // theirs is newer than what we kept
      {std::string("OtherPlayer.mp3\0", 16), std::nullopt, BackupAction::kWrite, "OtherPlayer.mp3"},
      // Associating again must not keep our own class as the one to go back to.
      {"MELODECK.FILE", "OtherPlayer.mp3", BackupAction::kKeep, ""},
      {"melodeck.file", std::nullopt, BackupAction::kKeep, ""},
      {std::nullopt, std::nullopt, BackupAction::kKeep, ""},
      {"", std::nullopt, BackupAction::kKeep, ""},
      {std::nullopt, "Stale.mp3", BackupAction::kDelete, ""},
  };
  for (const Case& c : cases) {
    AssociationPlan plan = PlanAssociation(c.current, c.backup);
    EXPECT_EQ(c.action, plan.backup) << c.current.value_or("<none>");
    EXPECT_EQ(c.kept, plan.backup_value) << c.current.value_or("<none>");
  }
}

TEST(FileAssociations, UndoingPutsBackOnlyWhatStillNamesUs) {
  struct Case {
    Text current, backup;
    // A backup that is empty or names our own class gives nothing to go back to: the default is
    // deleted, not restored.
    DefaultAction action;
    std::string restored;
    // True in each case that has a backup, even an empty one, so undoing leaves no kept value
    // behind.
    bool delete_backup;
  } cases[] = {
      {"MELODECK.FILE", "OtherPlayer.mp3", DefaultAction::kRestore, "OtherPlayer.mp3", true},
      {"MELODECK.FILE", std::nullopt, DefaultAction::kDelete, "", false},
      {"MELODECK.FILE", "", DefaultAction::kDelete, "", true},
      {"MELODECK.FILE", "MELODECK.FILE", DefaultAction::kDelete, "", true},
      // Another program took the type over since: its choice stays, our kept value goes.
      {"Newer.mp3", "OtherPlayer.mp3", DefaultAction::kLeave, "", true},
      {"Newer.mp3", std::nullopt, DefaultAction::kLeave, "", false},
      {std::nullopt, std::nullopt, DefaultAction::kLeave, "", false},
  };
  for (const Case& c : cases) {
    RestorePlan plan = PlanRestore(c.current, c.backup);
    SCOPED_TRACE(c.current.value_or("<none>") + " / " + c.backup.value_or("<none>"));
    EXPECT_EQ(c.action, plan.default_action);
    EXPECT_EQ(c.restored, plan.restored_value);
    EXPECT_EQ(c.delete_backup, plan.delete_backup);
  }
}

TEST(FileAssociations, TheOpenCommandNamesItsInstallationWhole) {
  // The spaces in this path are why the command needs quotes: unquoted, it could be split after
  // C:\Program.
  const std::string program = "C:\\Program Files\\Melo Deck\\MELODECK.EXE";
  EXPECT_EQ("\"C:\\Program Files\\Melo Deck\\MELODECK.EXE\" \"%1\"", OpenCommand(program));
  EXPECT_TRUE(CommandStartsProgram(OpenCommand(program), program));
  EXPECT_TRUE(CommandStartsProgram(OpenCommand(program), "c:\\program files\\melo deck\\melodeck.exe"));
  // An unquoted command is matched too; here the path has no spaces and ends at the one before %1.
  EXPECT_TRUE(CommandStartsProgram("C:\\Melodeck\\MELODECK.EXE %1", "C:\\Melodeck\\MELODECK.EXE"));
  EXPECT_FALSE(CommandStartsProgram(OpenCommand("D:\\Other\\Melodeck\\MELODECK.EXE"), program));
  // A prefix of another installation's path is not this one.
  EXPECT_FALSE(CommandStartsProgram(OpenCommand(program + "X"), program));
  // The opening quote is never closed, so this must not match although the path after it is the
  // right one.
  EXPECT_FALSE(CommandStartsProgram("\"C:\\Program Files\\Melo Deck\\MELODECK.EXE", program));
  EXPECT_FALSE(CommandStartsProgram("", program));
  // An empty program path must not match; taken as a mere prefix it would fit every command.
  EXPECT_FALSE(CommandStartsProgram(OpenCommand(program), ""));
}

}  // namespace
}  // namespace melodeck::associations
