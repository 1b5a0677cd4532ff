// x11_trap.h: the process's Xlib error handler while the SDL host runs.
// Xlib's default handler ends the process on any error, and windows of other
// programs can vanish between two of our requests; so every error on our own
// connection is only noted, and errors on SDL's connection about windows
// that may vanish under it (foreign parents, our children inside them) are
// dropped. Everything else goes to the handler that was there before (SDL's).
#pragma once

struct _XDisplay;

void InstallX11Trap(_XDisplay* own);
void RemoveX11Trap();
// Windows that may disappear without our say; forgotten again once SDL's
// connection has nothing more in flight about them.
void AddFragileX11Window(unsigned long window);
void RemoveFragileX11Window(unsigned long window);
// XSync on our connection; true when no error came since the last call.
bool X11RequestsSucceeded(_XDisplay* own);
