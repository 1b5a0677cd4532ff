// saver_options.cpp: the options record with its built-in defaults.
//
// A library of its own (quorvellan_options): device selection reads the
// record, the options store and the configuration dialog in the saver library
// fill it, and neither of those libraries should carry the other's record.
#include "saver/saver_options.h"

SaverOptions theOptions = {0, 1, 1.0f, 50, 1};
