// programs_list.cpp: the programs: list of ~/.xscreensaver, edited in place.
#include "programs_list.h"

#include <vector>

namespace {

// One physical line: its text without the line end, and the line end ("\n",
// "\r\n" or "" for a last line without one).
struct Line {
  std::string body;
  std::string end;
};

std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    if (newline == std::string_view::npos) {
      lines.push_back({std::string(text), {}});
      break;
    }
    const bool crlf = newline > 0 && text[newline - 1] == '\r';
    lines.push_back({std::string(text.substr(0, crlf ? newline - 1 : newline)), crlf ? "\r\n" : "\n"});
    text.remove_prefix(newline + 1);
  }
  return lines;
}

std::string JoinLines(const std::vector<Line>& lines) {
  std::string text;
  for (const Line& line : lines) text += line.body + line.end;
  return text;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (IsBlank(s.front()) || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// A line that continues on the next: it ends in an odd run of backslashes
// (an even run is escaped backslashes).
bool Continues(std::string_view body) {
  std::size_t run = 0;
  while (run < body.size() && body[body.size() - 1 - run] == '\\') ++run;
  return run % 2 == 1;
}

// Where the value starts on a line that opens the resource `key` (after
// blanks, and for app-defaults after a * or XScreenSaver. / XScreenSaver*),
// or npos when the line opens no such resource.
std::size_t ValueStart(std::string_view body, bool appDefaults) {
  std::size_t i = 0;
  while (i < body.size() && IsBlank(body[i])) ++i;
  std::string_view rest = body.substr(i);
  if (appDefaults) {
    for (std::string_view prefix : {"XScreenSaver.", "XScreenSaver*", "*"}) {
      if (rest.substr(0, prefix.size()) == prefix) {
        rest.remove_prefix(prefix.size());
        i += prefix.size();
        break;
      }
    }
  }
  constexpr std::string_view kKey = "programs";
  if (rest.substr(0, kKey.size()) != kKey) return std::string_view::npos;
  i += kKey.size();
  // The daemon takes "programs :" in ~/.xscreensaver for another key; X resources allow the blank.
  while (appDefaults && i < body.size() && IsBlank(body[i])) ++i;
  if (i == body.size() || body[i] != ':') return std::string_view::npos;
  return i + 1;
}

// The lines [first, last] of the resource, or first == npos when there is none.
// Comment lines (# or !) and lines inside another resource's continuation
// open nothing.
struct Span {
  std::size_t first = std::string::npos;
  std::size_t last = 0;
  std::size_t valueStart = 0;  // on the first line
};

Span FindPrograms(const std::vector<Line>& lines, bool appDefaults) {
  Span span;
  bool continued = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& body = lines[i].body;
    const bool opens = !continued && ValueStart(body, appDefaults) != std::string_view::npos;
    if (opens && span.first == std::string::npos) {
      span.first = i;
      span.valueStart = ValueStart(body, appDefaults);
    }
    const std::string_view t = Trim(body);
    const bool comment = !continued && !t.empty() && (t.front() == '#' || t.front() == '!');
    continued = !comment && Continues(body);
    if (span.first != std::string::npos && !continued) {
      span.last = i;
      return span;
    }
  }
  if (span.first != std::string::npos) span.last = lines.size() - 1;  // continued to the end of the file
  return span;
}

// The part of a line that belongs to the value: after the key on the first
// line, without the continuation backslash.
std::string_view ValuePart(const std::vector<Line>& lines, const Span& span, std::size_t i) {
  std::string_view body = lines[i].body;
  if (i == span.first) body.remove_prefix(span.valueStart);
  if (Continues(body)) body.remove_suffix(1);
  return body;
}

// The entries of the list, trimmed, empty ones left out.
std::vector<std::string> Entries(const std::vector<Line>& lines, const Span& span) {
  std::string value;
  for (std::size_t i = span.first; i <= span.last; ++i) value += ValuePart(lines, span, i);
  std::vector<std::string> entries;
  std::size_t from = 0;
  for (;;) {
    const std::size_t separator = value.find("\\n", from);
    const std::string_view entry = Trim(std::string_view(value).substr(from, separator - from));
    if (!entry.empty()) entries.emplace_back(entry);
    if (separator == std::string::npos) break;
    from = separator + 2;
  }
  return entries;
}

struct EntryParts {
  bool disabled;
  std::string_view command;
};

// [-][visual:] ["Name"] command.
EntryParts Parse(std::string_view entry) {
  EntryParts parts{false, {}};
  if (!entry.empty() && entry.front() == '-') {
    parts.disabled = true;
    entry = Trim(entry.substr(1));
  }
  const std::size_t colon = entry.find(':');
  const std::size_t word = entry.find_first_of(" \t\"");
  if (colon != std::string_view::npos && (word == std::string_view::npos || colon < word)) entry = Trim(entry.substr(colon + 1));
  if (!entry.empty() && entry.front() == '"') {
    const std::size_t close = entry.find('"', 1);
    entry = close == std::string_view::npos ? std::string_view{} : Trim(entry.substr(close + 1));
  }
  parts.command = entry;
  return parts;
}

bool RunsLauncher(std::string_view command, std::string_view launcher) {
  const std::string_view first = command.substr(0, command.find_first_of(" \t"));
  const std::size_t slash = launcher.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? launcher : launcher.substr(slash + 1);
  return first == launcher || first == name;
}

// The system's list in the user file's syntax: its lines with the key as
// ~/.xscreensaver writes it. Just the key when the defaults have no list.
std::vector<Line> SystemList(std::string_view systemDefaults) {
  const std::vector<Line> lines = SplitLines(systemDefaults);
  const Span span = FindPrograms(lines, true);
  if (span.first == std::string::npos) return {{"programs:", "\n"}};
  std::vector<Line> list(lines.begin() + std::ptrdiff_t(span.first), lines.begin() + std::ptrdiff_t(span.last) + 1);
  std::string key = "programs:";
  key.append(list.front().body, span.valueStart);
  list.front().body = std::move(key);
  for (Line& line : list) line.end = "\n";
  return list;
}

}  // namespace

std::string QuorvellanEntry(std::string_view launcher) { return "\"Quorvellan\"  " + std::string(launcher) + " --root"; }

ProgramsEdit AddToProgramsList(const std::optional<std::string>& userFile, std::string_view systemDefaults,
                               std::string_view launcher) {
  std::vector<Line> lines;
  if (userFile) {
    lines = SplitLines(*userFile);
  } else {
    lines = {{"# XScreenSaver Preferences File", "\n"},
             {"# Written by quorvellan-xscreensaver --add-to-xscreensaver from the system's list.", "\n"},
             {"", "\n"}};
  }
  Span span = FindPrograms(lines, false);
  if (span.first == std::string::npos) {
    // The daemon would run the system's list: that one, at the end of the file.
    if (!lines.empty() && lines.back().end.empty()) lines.back().end = "\n";
    if (!lines.empty() && !Trim(lines.back().body).empty()) lines.push_back({"", "\n"});
    const std::vector<Line> list = SystemList(systemDefaults);
    lines.insert(lines.end(), list.begin(), list.end());
    lines.push_back({"", "\n"});
    span = FindPrograms(lines, false);
  }

  const std::vector<std::string> entries = Entries(lines, span);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const EntryParts parts = Parse(entries[i]);
    if (!RunsLauncher(parts.command, launcher)) continue;
    const auto outcome = parts.disabled ? ProgramsEdit::Outcome::AlreadyThereDisabled : ProgramsEdit::Outcome::AlreadyThere;
    return {outcome, userFile ? *userFile : JoinLines(lines), int(i) + 1, entries[i]};
  }

  // The last line that holds part of the list (or the key's line, for an
  // empty list) takes the separator \n and a continuation; ours follows it.
  std::size_t last = span.first;
  for (std::size_t i = span.first; i <= span.last; ++i)
    if (!Trim(ValuePart(lines, span, i)).empty()) last = i;
  Line& before = lines[last];
  const bool continued = Continues(before.body);
  std::string part(Trim(ValuePart(lines, span, last)));
  const bool separated = part.empty() || (part.size() >= 2 && part.substr(part.size() - 2) == "\\n");
  if (continued) before.body.pop_back();
  if (!separated) before.body += "\\n";
  before.body += "\\";
  const std::string end = before.end.empty() ? "\n" : before.end;
  if (before.end.empty()) before.end = end;
  // More lines of the resource after it (a blank one ending it): ours continues onto them.
  const bool more = last < span.last;
  Line ours{"\t\t" + QuorvellanEntry(launcher) + "\t\t\t\t    \\n" + (more ? "\\" : ""), end};
  lines.insert(lines.begin() + std::ptrdiff_t(last) + 1, ours);
  return {ProgramsEdit::Outcome::Added, JoinLines(lines), int(entries.size()) + 1, {}};
}
