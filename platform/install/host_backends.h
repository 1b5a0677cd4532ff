// host_backends.h: the host's installation interface. Windows starts a
// program with its window system, its dialogs and its power broadcasts
// already there; on the host a program's main entry installs the backends
// that stand for them, before the shell's entry runs, and may remove them
// again; before all of that it answers as OpenGL's renderer probe when it was
// started as one. This is all of the platform a program's main sees beside
// the Windows headers of platform/include; src/ sees none of it
// (platform/CMakeLists.txt).
//
// Groups:
//   renderer probe (gl/)        the child that names OpenGL's renderer (gl/renderer_choice.h)
//   SDL host (host/sdl/)        windows, input, cursor, presents on a real display
//   GTK dialogs (host/gtk/)     modal dialogs on a real display
//   logind power (host/logind/) suspend and resume, as power broadcasts
//
// No backend is fatal: each says why it could not start in one line on
// stderr, and the services it stands for fail the way Windows' do without them.
// Not here: the offscreen host of tests and tools (host/offscreen/), which
// they install themselves.
#pragma once

// --- Renderer probe ---
// At the very start of main: when this process was started as the probe,
// prints the renderer's name (or nothing) on the descriptor it was given,
// and returns the exit status for main to return; otherwise -1.
int RunGlProbeIfAsked();
// The program (an absolute path, usually /proc/self/exe's target) that
// RunGlProbeIfAsked() answers in; null: no probe, decide in this process.
void SetGlProbeProgram(const char* path);

// --- SDL host ---
// Installs the SDL host as theHost.windows and theHost.display. False when no
// display can be opened: one line on stderr ("quorvellan: cannot open the
// display: <SDL's reason>") and the refusing host of no_display/ takes its
// place, so creating a top-level window fails and the caller sees it; no
// display is installed, so DirectDrawCreateEx fails (DDERR_GENERIC).
bool InstallSdlHost();
// Destroys every window, closes the connections and uninstalls
// itself. Harmless when the host is not installed.
void RemoveSdlHost();
// Puts the host's Xlib handlers back over those another library installed
// since (GTK does when it opens its display), so that errors about foreign
// windows are still seen and a lost X connection, whichever it is, still
// ends the process with 255 and one line on stderr (x11_trap.h). Harmless
// when the host is not installed.
void ClaimX11Handlers();

// --- GTK dialogs ---
// Opens GTK's display and installs the host as theHost.dialogs. False when
// no display can be opened: one line on stderr, nothing installed.
bool InstallGtkDialogs();
// Uninstalls the host and its event pump (open dialogs must be gone).
void RemoveGtkDialogs();

// --- logind power ---
// Starts the watcher thread and returns at once. Harmless when installed.
void InstallLogindPower();
// Cancels the connection if it is still being made, drops the subscription,
// closes the connection and joins the thread: nothing of it is left. Harmless
// when not installed.
void RemoveLogindPower();
