// host_main.cpp: the saver's main entry on the host. Windows starts a program
// with its window system and dialogs already there; here the backends that
// stand for them are installed first: the SDL host for the saver window and
// its frames, GTK for the configuration dialog. Then the shell's entry reads
// the command line (GetCommandLineA), runs the mode and ends the process with
// its exit code (ExitProcess; -1 arrives as 255). With the SDL host comes
// the watcher of logind, the source of what Windows sends as power
// broadcasts; it is removed at exit (ExitProcess runs the atexit handlers),
// while the SDL host it wakes is still installed. A lost connection to the
// X server ends every mode with 255 (-1) and one line on stderr, whichever
// backend's connection it was.
//
// No backend is needed by every mode, and none is fatal: without the SDL
// host the saver window cannot be made and the saver modes end at once;
// without GTK, DialogBoxParamA fails and the configure mode ends with -1;
// without a system bus or logind no power broadcast comes. A bad command
// line still gets its -1 either way.
//
// Before any of that, the process may be the renderer probe: the renderer
// choice starts this same program as a child to name the machine's OpenGL
// renderer, so that a software renderer's libraries and threads never enter
// the saver itself (gl/renderer_choice.h). The probe answers and ends.
//
// Depends on: shell/shell_entry.h, host_backends.h (the platform's
// installation interface).
#include <cstdlib>

#include "host_backends.h"
#include "shell/shell_entry.h"

int main() {
  if (const int probed = RunGlProbeIfAsked(); probed >= 0) return probed;
  // Our own image, whatever name or path we were started by.
  SetGlProbeProgram("/proc/self/exe");
  // Without a display GTK cannot open one either; the SDL host has already
  // said so in its one line.
  if (InstallSdlHost()) {
    InstallGtkDialogs();
    ClaimX11Handlers();  // GTK's display put GDK's Xlib handlers over the SDL host's
    InstallLogindPower();
    std::atexit(RemoveLogindPower);
  }
  ShellEntry();
}
