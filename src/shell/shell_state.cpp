// shell_state.cpp: the shell's record, zero but for the two fields with
// other start values.
#include "shell/shell_state.h"

ShellState theShellState = {
    nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0, nullptr, nullptr, nullptr, {0, 0},
    0xFFFFFFFF,  // lastPasswordCheck: no password dialog yet
    4,           // mouseMoveThreshold
};
