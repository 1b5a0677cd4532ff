// bench_session.h: a headless saver session as the --whole-frame and --paced
// tables start it, on the software device in the desktop's mode or, with
// `hardware`, through the saver's own ladder, which must then end on the
// hardware device in the desktop's mode (with QUORVELLAN_SOFTWARE_GL=1 on a
// machine whose OpenGL is software).
#pragma once

#include <windows.h>

#include "headless_saver.h"

HeadlessSaverConfig BenchSessionConfig(DWORD width, DWORD height, int balls, bool hardware);

// Starts `saver` and checks what it drew with; false with the reason on
// stderr.
bool StartBenchSession(HeadlessSaver& saver, bool hardware);
