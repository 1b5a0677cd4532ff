// programs_list_test.cpp: our entry added to ~/.xscreensaver texts of every
// shape the daemon reads, each row the file before and after; every result
// then holds the entry, so a second run finds it where the first said.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "programs_list.h"

namespace {

// The macro OURS spells this path out again, because a string literal can only be joined to other
// literals, so the two must change together. Which entries count as ours also depends on it: the
// tests below accept the whole path or its bare file name, but not the same file name in another
// directory.
constexpr const char* kLauncher = "/usr/libexec/xscreensaver/quorvellan-xscreensaver";
// Our line as it is inserted.
#define OURS "\t\t\"Quorvellan\"  /usr/libexec/xscreensaver/quorvellan-xscreensaver --root\t\t\t\t    \\n"
// The system's list below in the user file's syntax, ours last: what a file
// without a list of its own gets.
#define SYSTEM_LIST_WITH_OURS                                     \
  "programs:\t\t\t\t\t\t\t\t      \\\n"                          \
  "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"                   \
  "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"        \
  "\t\t\t\tqix --root\t\t\t\t    \\n\\\n" OURS "\n"            \
  "\n"

// The app-defaults file's shape: other resources around, ! comments, the key
// with a *, the last entry without the continuation.
constexpr const char* kSystem =
    "! XScreenSaver app-defaults\n"
    "*mode:\t\t\trandom\n"
    "*programs:\t\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
    "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
    "\t\t\t\tqix --root\t\t\t\t    \\n\n"
    "\n"
    "*pointerHysteresis:\t10\n";

// Each row compares the whole resulting text, so the bytes around the insertion are checked as
// well as the entry itself. Where the old list ended in a continuation before a blank line, our
// line takes over that continuation; where the list ran to the end of the file, our line ends with
// a plain line end. An unfinished last entry is first closed with the \n mark and a backslash,
// since our text would otherwise become part of that command.
TEST(ProgramsList, AddsTheEntryLastAndKeepsTheRest) {
  struct Case {
    const char* what;
    std::optional<std::string> before;  // nullopt: no ~/.xscreensaver
    std::string after;
    // Counts entries from one, disabled ones included: in the second row maze is 1, the sproingies
    // entry with its leading - is 2, and ours is 3. Entries are counted, not lines, so maze
    // continued over two lines is still one and ours is 2. With the system's three entries taken
    // over, ours is 4.
    int position;
  } cases[] = {
      {"no file: the system's list, in the user file's syntax", std::nullopt,
       "# XScreenSaver Preferences File\n"
       "# Written by quorvellan-xscreensaver --add-to-xscreensaver from the system's list.\n"
       "\n"
       SYSTEM_LIST_WITH_OURS,
       4},
      {"as the daemon writes it: a blank line ends the list, more follows",
       "timeout:\t0:10:00\nprograms:\t\t\\\n\t\tmaze --root\t\\n\\\n- GL: \t\tsproingies --root\t\\n\\\n\nlock:\t\tFalse\n",
       "timeout:\t0:10:00\nprograms:\t\t\\\n\t\tmaze --root\t\\n\\\n- GL: \t\tsproingies --root\t\\n\\\n" OURS
       "\\\n\nlock:\t\tFalse\n",
       3},
      {"the list last in the file, no blank line nor line end after it",
       "mode:\tone\nprograms:\t\\\n\t\tmaze --root\t\\n\\",
       "mode:\tone\nprograms:\t\\\n\t\tmaze --root\t\\n\\\n" OURS "\n", 2},
      {"the last entry without \\n or continuation, at the end of the file",
       "programs:\t\\\n\t\tmaze --root\t\\n\\\n\t\tqix --root\n",
       "programs:\t\\\n\t\tmaze --root\t\\n\\\n\t\tqix --root\\n\\\n" OURS "\n", 3},
      {"odd spacing: an entry on the key's line, tabs and blanks, a visual, a name, a continued blank line",
       "  programs:  maze --root \\n\\\n \t color: \"Qix\" qix -solid\t\\\n   \\n \\\n\n",
       "  programs:  maze --root \\n\\\n \t color: \"Qix\" qix -solid\t\\\n   \\n \\\n" OURS "\\\n\n", 3},
      {"a blank before the colon, which the daemon reads as another key: the system's list appended",
       "programs :\tmaze --root\n",
       "programs :\tmaze --root\n\n"
       SYSTEM_LIST_WITH_OURS,
       4},
      {"an entry continued over two lines, not yet ended by \\n",
       "programs:\t\\\n\t\tmaze \\\n\t\t--root\t\\\n\nfade:\tTrue\n",
       "programs:\t\\\n\t\tmaze \\\n\t\t--root\t\\n\\\n" OURS "\\\n\nfade:\tTrue\n", 2},
      {"a comment that names the key, and another resource continued over it",
       "# programs: my old list\ntextLiteral:\t\\\nprograms: not a key here\nprograms:\t\\\n\t\tmaze --root\t\\n\n",
       "# programs: my old list\ntextLiteral:\t\\\nprograms: not a key here\nprograms:\t\\\n\t\tmaze --root\t\\n\\\n" OURS
       "\n",
       2},
      {"an empty list", "lock:\tFalse\nprograms:\n", "lock:\tFalse\nprograms:\\\n" OURS "\n", 1},
      {"a file without a list: the system's one appended, as the daemon would use it",
       "timeout:\t1:00:00\nlock:\tFalse",
       "timeout:\t1:00:00\nlock:\tFalse\n\n"
       SYSTEM_LIST_WITH_OURS,
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The system's list is passed for every row, though only a text without a list of its own may
    // draw on it. A row that has one, even an empty one, would show foreign entries in the result
    // if it were used there too.
    const ProgramsEdit edit = AddToProgramsList(c.before, kSystem, kLauncher);
    EXPECT_EQ(edit.outcome, ProgramsEdit::Outcome::Added);
    EXPECT_EQ(edit.text, c.after);
    EXPECT_EQ(edit.position, c.position);
    // The result goes back in as the file. Finding the entry at the same position shows that the
    // inserted line can be read back in each of these surroundings, and the unchanged text shows
    // that repeated runs do not pile up copies.
    const ProgramsEdit again = AddToProgramsList(edit.text, kSystem, kLauncher);
    EXPECT_EQ(again.outcome, ProgramsEdit::Outcome::AlreadyThere);
    EXPECT_EQ(again.text, edit.text);
    EXPECT_EQ(again.position, c.position);
  }
}

TEST(ProgramsList, AnEntryThatRunsTheLauncherLeavesTheFileAsItIs) {
  struct Case {
    const char* what;
    std::string file;
    ProgramsEdit::Outcome outcome;
    int position;
    // The entry as it stands in the file, without the key before it or the blanks and \n mark
    // after it. A leading - and a visual such as GL: stay part of it.
    std::string existing;
  } cases[] = {
      {"our own line", "programs:\t\\\n\t\tmaze --root\t\\n\\\n\t\t\"Quorvellan\"  " + std::string(kLauncher) + " --root\t\\n\n",
       ProgramsEdit::Outcome::AlreadyThere, 2, "\"Quorvellan\"  " + std::string(kLauncher) + " --root"},
      {"the bare name, found on the daemon's PATH, with a visual",
       "programs:\tquorvellan-xscreensaver --root \\n\\\n\t\tmaze --root\\n\n", ProgramsEdit::Outcome::AlreadyThere, 1,
       "quorvellan-xscreensaver --root"},
      {"disabled with a leading -, a visual and no name",
       "programs:\t\\\n\t\tmaze --root\t\\n\\\n-\tGL:\t" + std::string(kLauncher) + "\t\\n\\\n\n",
       ProgramsEdit::Outcome::AlreadyThereDisabled, 2, "-\tGL:\t" + std::string(kLauncher)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramsEdit edit = AddToProgramsList(c.file, kSystem, kLauncher);
    EXPECT_EQ(edit.outcome, c.outcome);
    // This holds for the disabled entry too: it is reported as such, but its leading - is not
    // removed.
    EXPECT_EQ(edit.text, c.file);
    EXPECT_EQ(edit.position, c.position);
    EXPECT_EQ(edit.existing, c.existing);
  }
}

// Two near misses: the same file name in another directory, and a longer name that merely begins
// with ours. Comparing only the last path component would accept the first, and comparing only a
// prefix the second. Both stay in the list and are counted, which puts ours at 3.
TEST(ProgramsList, AnotherInstallationsLauncherIsNotOurs) {
  const std::string file = "programs:\t\\\n\t\t/opt/old/libexec/quorvellan-xscreensaver --root\t\\n\\\n\t\tquorvellan-xscreensaver-old\t\\n\n";
  const ProgramsEdit edit = AddToProgramsList(file, kSystem, kLauncher);
  EXPECT_EQ(edit.outcome, ProgramsEdit::Outcome::Added);
  EXPECT_EQ(edit.position, 3);
}

}  // namespace
