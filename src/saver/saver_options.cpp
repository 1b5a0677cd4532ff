// saver_options.cpp: the options record with its built-in defaults.
//
// Built into the device library for now, because device selection is its only
// reader; it moves to the saver library when the options store lands there.
#include "saver/saver_options.h"

SaverOptions theOptions = {0, 1, 1.0f, 50, 1};
