// command_line.cpp: GetCommandLineA. The host hands a program its arguments
// already split; Windows hands over one line and each program splits it. So
// the arguments are joined here the way Windows would have written them, and
// the MSVCRT splitting rules give the same argv back:
//   - an argument that is empty or holds a blank or a tab is put in quotes;
//   - a quote is escaped with a backslash, and the backslashes right before a
//     quote (or before the closing quote) are doubled;
//   - argv[0] follows the program name rule instead: quoted when it holds a
//     blank, everything else literal, since the splitter takes the program
//     name up to its closing quote without escapes. A quote cannot be part of
//     a Windows file name and is left out.
// The arguments are read from /proc/self/cmdline the first time they are
// asked for, so no hook in main() is needed, and kept for the whole process.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "win32/process_test_hooks.h"

namespace {

struct CommandLineRecord {
  bool ready;        // text holds the joined arguments
  std::string text;  // what GetCommandLineA returns
};

CommandLineRecord theCommandLine{};

bool NeedsQuotes(std::string_view argument) {
  return argument.empty() || argument.find_first_of(" \t") != std::string_view::npos;
}

void AppendProgramName(std::string& line, std::string_view name) {
  const bool quoted = NeedsQuotes(name);
  if (quoted) line += '"';
  for (char c : name)
    if (c != '"') line += c;
  if (quoted) line += '"';
}

void AppendArgument(std::string& line, std::string_view argument) {
  const bool quoted = NeedsQuotes(argument);
  if (quoted) line += '"';
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are literal unless a quote follows them.
    line.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    line += c;
  }
  // The closing quote would otherwise be escaped by the trailing ones.
  line.append(quoted ? 2 * backslashes : backslashes, '\\');
  if (quoted) line += '"';
}

std::string Join(std::span<const std::string_view> argv) {
  std::string line;
  for (std::size_t i = 0; i < argv.size(); ++i) {
    if (i == 0) {
      AppendProgramName(line, argv[i]);
    } else {
      line += ' ';
      AppendArgument(line, argv[i]);
    }
  }
  return line;
}

// The process's arguments: /proc/self/cmdline holds them NUL-terminated.
std::string JoinProcessArguments() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  const std::string raw{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (!file.is_open() || raw.empty()) {
    std::fputs("quorvellan platform [process]: /proc/self/cmdline not readable; empty command line\n", stderr);
    return {};
  }
  std::vector<std::string_view> argv;
  for (std::size_t start = 0; start < raw.size();) {
    const std::size_t end = std::min(raw.find('\0', start), raw.size());
    argv.emplace_back(raw.data() + start, end - start);
    start = end + 1;
  }
  return Join(argv);
}

}  // namespace

LPSTR WINAPI GetCommandLineA() {
  if (!theCommandLine.ready) {
    theCommandLine.text = JoinProcessArguments();
    theCommandLine.ready = true;
  }
  return theCommandLine.text.data();
}

void SetHostCommandLine(std::span<const char* const> argv) {
  const std::vector<std::string_view> views(argv.begin(), argv.end());
  theCommandLine.text = Join(views);
  theCommandLine.ready = true;
}

void ResetHostCommandLine() {
  theCommandLine.text.clear();
  theCommandLine.ready = false;
}
