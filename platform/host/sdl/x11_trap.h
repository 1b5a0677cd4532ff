// x11_trap.h: the process's Xlib handlers while the SDL host runs.
// Xlib's default handler ends the process on any error, and windows of other
// programs can vanish between two of our requests; so every error on our own
// connection is only noted, and errors on SDL's connection about windows
// that may vanish under it (foreign parents, our children inside them) are
// dropped, as are all errors on a neighbour's connection (OpenGL's, which
// draws into our windows). Everything else goes to the handler that was there before.
// A lost connection, any of the process's, ends it with 255 and one line
// on stderr ("quorvellan: the connection to the X server was lost").
//
// Both handlers are process-wide, and GDK puts its own in place when GTK
// opens its display; its error handler drops every error of a connection
// that is not GDK's, so that our checks would all pass. ClaimX11Trap puts
// ours back on top with GDK's behind them (GDK's error traps give back
// what they found, so ours stay).
#pragma once

struct _XDisplay;

void InstallX11Trap(_XDisplay* own);
void ClaimX11Trap();  // again over handlers installed since; nothing when not installed
void RemoveX11Trap();
// A connection of a neighbour's (OpenGL's): its errors are dropped, its
// owner learns of failures from its own calls. Kept across RemoveX11Trap,
// since such a connection lives as long as the process.
void AddQuietX11Connection(_XDisplay* connection);
// Windows that may disappear without our say; forgotten again once SDL's
// connection has nothing more in flight about them.
void AddFragileX11Window(unsigned long window);
void RemoveFragileX11Window(unsigned long window);
// XSync on our connection; true when no error came since the last call.
bool X11RequestsSucceeded(_XDisplay* own);
