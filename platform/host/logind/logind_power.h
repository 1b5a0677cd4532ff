// logind_power.h: the host's source of suspend and resume on Linux.
// systemd-logind announces both on the system bus with the signal
// PrepareForSleep (interface org.freedesktop.login1.Manager, object
// /org/freedesktop/login1; true before sleeping, false after waking). A
// watcher thread of ours, with a GLib main context of its own, listens for it
// through GDBus and hands each one to the window system with NoteHostPower,
// which wakes the window system's wait. That thread never blocks on D-Bus and
// gains no periodic wake-ups; the watcher sleeps in poll() in between.
//
// Only logind is heard: the subscription names the sender
// org.freedesktop.login1, a name that only logind may own on a system bus, so
// the bus routes no one else's PrepareForSleep to us and GDBus drops one sent
// straight to us by another client (GLib checks the sender against the
// name's owner since 2.80.1, on Debian 12 since 2.74.6-2+deb12u1).
//
// No system bus, no logind, or a bus that never answers: nothing arrives,
// quietly. The connection is made on the watcher thread, so the saver starts
// at once whatever the bus does.
//
// Depends on: GIO (GDBus), win32/window_system.h (NoteHostPower), which needs
// theHost.windows installed before InstallLogindPower and kept until
// RemoveLogindPower.
// Not here: a new connection after the system bus restarts (the watcher hears
// nothing more until the next start); the resume's "woken by the user"
// (PBT_APMRESUMESUSPEND), which logind does not tell.
#pragma once

#include "host_backends.h"  // InstallLogindPower, RemoveLogindPower
