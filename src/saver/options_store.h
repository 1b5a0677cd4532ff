// options_store.h: the options record kept whole as one 20-byte REG_BINARY
// value, "Options", under the current user's
// "Control Panel\Desktop\ScreenSaver.Zibe".
#pragma once

#include <windows.h>

#include "saver/saver_options.h"

void LoadSaverOptions(SaverOptions& options);  // changes only what is stored
HRESULT StoreSaverOptions(const SaverOptions& options);  // S_OK, or E_FAIL when the key cannot be made
