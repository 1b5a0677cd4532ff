// programs_list.h: our entry added to the programs: list of a ~/.xscreensaver,
// text in, text out. Everything but the lines that carry the list's end is
// kept byte for byte. The list is one resource whose value continues over
// lines ending in a backslash; its entries are separated by the two
// characters \n, and the resource ends at the first line without the
// backslash (often a blank line). An entry is [-][visual:] ["Name"] command;
// a leading - disables it, and XScreenSaver's -select N counts every entry,
// the disabled ones too, from 1.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct ProgramsEdit {
  enum class Outcome {
    Added,                 // `text` holds the entry, last in the list
    AlreadyThere,          // an entry runs the launcher already: `text` is the input
    AlreadyThereDisabled,  // and it is disabled (a leading -)
  };
  Outcome outcome;
  std::string text;      // the whole new file
  int position;          // the entry's place in the list, from 1
  std::string existing;  // when it was there: that entry as written (trimmed)
};

// The entry this adds: "Quorvellan"  <launcher> --root.
std::string QuorvellanEntry(std::string_view launcher);

// `userFile`: the ~/.xscreensaver text, nullopt when there is none;
// `systemDefaults`: the app-defaults file's text (its *programs: resource),
// empty when unreadable. With no user file, or one without a programs:
// resource, the list starts as the system's (the daemon would use that one)
// and is written in the user file's syntax; the header of a new file says
// who wrote it. An entry runs the launcher when its command's first word is
// `launcher`, or is the launcher's file name alone (found on the daemon's
// PATH, which starts with its hacks folder).
ProgramsEdit AddToProgramsList(const std::optional<std::string>& userFile, std::string_view systemDefaults,
                               std::string_view launcher);
