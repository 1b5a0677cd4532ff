// options_store.h: the options record kept whole as one 20-byte REG_BINARY
// value, "Options", under the current user's
// "Control Panel\Desktop\ScreenSaver.Zibe".
#pragma once

#include <windows.h>

#include "saver/saver_options.h"

void LoadSaverOptions(SaverOptions& options);  // changes only what is stored
// S_OK, or the first registry call that failed, its error as a result code
// (HRESULT_FROM_WIN32): making the key, writing the value or flushing it.
HRESULT StoreSaverOptions(const SaverOptions& options);
