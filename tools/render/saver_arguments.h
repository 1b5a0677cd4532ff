// saver_arguments.h: the command-line options that choose the headless
// saver session (HeadlessSaverConfig), read alike by quorvellan-render and
// quorvellan-match: --size WxH, --balls N, --view static|panning and
// --software; with the whole-number parsing and the one-line refusal that
// the programs' own options use too. Each program keeps its own options,
// its usage text and its name in messages.
//
// Depends on: headless_saver.h (HeadlessSaverConfig), arena/arena.h (MaxBalls).
// Not here: --help and the programs' own options (--frames, --every, --out,
// --shot).
#pragma once

#include <string>
#include <string_view>

#include "headless_saver.h"

// The sides a session's desktop may have, in pixels.
constexpr int kMinSaverSide = 16;
constexpr int kMaxSaverSide = 8192;

// A whole decimal number in [low, high]; false for anything else.
bool ParseNumber(std::string_view text, int low, int high, int& value);

// "PROGRAM: MESSAGE (see --help)" on stderr; returns 2, the exit status of a
// malformed command line.
int Refuse(const char* program, const std::string& message);

// Whether the program takes --size: quorvellan-match takes the size from its
// screenshots, so there --size is an unknown option.
enum class SizeOption { Accepted, NotAccepted };

// What ReadSaverOption did with argv[i].
enum class SaverOption {
  NotOne,   // not a session option: nothing read, the program's own to judge
  Read,     // read into `saver`; i stands on the last word it took
  Refused,  // malformed: the message is printed in the program's name
};

// Reads argv[i], and the value after it, when it is a session option.
SaverOption ReadSaverOption(const char* program, SizeOption size, int argc, char** argv, int& i,
                            HeadlessSaverConfig& saver);
