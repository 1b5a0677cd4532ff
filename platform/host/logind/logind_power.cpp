// logind_power.cpp: see logind_power.h. The watcher thread connects (it may
// block there: it is the only one waiting), subscribes, and then sleeps in its
// own GMainContext, where GDBus dispatches the subscription's callbacks, until
// RemoveLogindPower wakes it to finish.
#include "host/logind/logind_power.h"

#include <signal.h>

#include <atomic>

#include "win32/window_system.h"

#include <gio/gio.h>  // last: GLib's TRUE and FALSE macros must not reach windows.h

namespace {

constexpr const char* kLogindName = "org.freedesktop.login1";
constexpr const char* kManagerInterface = "org.freedesktop.login1.Manager";
constexpr const char* kManagerObject = "/org/freedesktop/login1";
constexpr const char* kPrepareForSleep = "PrepareForSleep";

// Made by InstallLogindPower, freed by RemoveLogindPower; in between, the
// fields below `stopping` belong to the watcher thread alone.
struct LogindPowerRecord {
  GThread* thread;              // the watcher; null when not installed
  GMainContext* context;        // the watcher's own, where GDBus calls us back
  GCancellable* cancellable;    // cancelled by Remove: a connection still being made gives up
  std::atomic<bool> stopping;   // Remove asks the watcher to finish
  GDBusConnection* connection;  // the system bus; null when there is none
  guint subscription;           // PrepareForSleep from logind; 0 when none
  bool subscriptionReleased;    // GDBus has let go of the subscription
};
LogindPowerRecord theLogindPower;  // static storage, constant-initialised

void OnPrepareForSleep(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                       gpointer) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return;  // not the signal logind sends
  gboolean sleeping = FALSE;
  g_variant_get(parameters, "(b)", &sleeping);
  NoteHostPower(sleeping != FALSE);
}

void OnSubscriptionReleased(gpointer) { theLogindPower.subscriptionReleased = true; }

void Connect() {
  LogindPowerRecord& r = theLogindPower;
  // The address every D-Bus client takes: $DBUS_SYSTEM_BUS_ADDRESS, else the standard socket.
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, r.cancellable, nullptr);
  if (!address) return;
  // A private connection: the shared one of g_bus_get would end the process when the bus goes away.
  const auto flags = GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
  GError* error = nullptr;
  r.connection = g_dbus_connection_new_for_address_sync(address, flags, nullptr, r.cancellable, &error);
  g_free(address);
  if (!r.connection) {
    g_error_free(error);  // no system bus: no power events, as on a machine that never sleeps
    return;
  }
  r.subscription = g_dbus_connection_signal_subscribe(r.connection, kLogindName, kManagerInterface, kPrepareForSleep,
                                                      kManagerObject, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                      OnPrepareForSleep, nullptr, OnSubscriptionReleased);
}

void Disconnect() {
  LogindPowerRecord& r = theLogindPower;
  if (r.subscription) {
    g_dbus_connection_signal_unsubscribe(r.connection, r.subscription);
    // GDBus may release it later, from this context: until then it holds what it dispatches with.
    while (!r.subscriptionReleased) g_main_context_iteration(r.context, TRUE);
  }
  if (r.connection) {
    g_dbus_connection_close_sync(r.connection, nullptr, nullptr);
    g_object_unref(r.connection);
  }
  // Whatever the connection's end left queued here, so that nothing waits on a context that is going.
  while (g_main_context_iteration(r.context, FALSE)) {
  }
}

gpointer Watch(gpointer) {
  LogindPowerRecord& r = theLogindPower;
  g_main_context_push_thread_default(r.context);
  if (!r.stopping.load()) Connect();
  while (!r.stopping.load()) g_main_context_iteration(r.context, TRUE);
  Disconnect();
  g_main_context_pop_thread_default(r.context);
  return nullptr;
}

}  // namespace

void InstallLogindPower() {
  LogindPowerRecord& r = theLogindPower;
  if (r.thread) return;
  r.context = g_main_context_new();
  r.cancellable = g_cancellable_new();
  r.stopping.store(false);
  r.connection = nullptr;
  r.subscription = 0;
  r.subscriptionReleased = false;
  // Asynchronous signals stay with the window system's thread, whose wait they
  // are meant to end; the watcher and the threads GLib starts from it block them.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  r.thread = g_thread_new("logind-watcher", Watch, nullptr);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void RemoveLogindPower() {
  LogindPowerRecord& r = theLogindPower;
  if (!r.thread) return;
  r.stopping.store(true);
  g_cancellable_cancel(r.cancellable);
  g_main_context_wakeup(r.context);  // kept until the next iteration, should the watcher not be waiting yet
  g_thread_join(r.thread);
  r.thread = nullptr;
  g_object_unref(r.cancellable);
  r.cancellable = nullptr;
  g_main_context_unref(r.context);
  r.context = nullptr;
}
