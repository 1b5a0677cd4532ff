// logind_stand_in.cpp: what the end-to-end test of suspend and resume puts on
// its private bus (the one $DBUS_SYSTEM_BUS_ADDRESS names) in place of
// systemd-logind, and a client that pretends to be it.
//
//   logind_stand_in owner
//       owns org.freedesktop.login1, prints "owner <its unique name>", then
//       takes commands on stdin, one a line, until end of input:
//         sleep | wake   emits PrepareForSleep(true | false) from
//                        /org/freedesktop/login1, as logind does; prints
//                        "sent sleep" / "sent wake" once the bus has it
//   logind_stand_in impostor sleep|wake
//       the same signal from a connection that does not own the name: once
//       broadcast, and once sent straight to every other connection on the
//       bus; prints "sent to <count> connections"
//   logind_stand_in subscribers COUNT
//       waits (10 s at most) until COUNT connections hold a match rule for
//       PrepareForSleep, and prints those rules, one a line, as the bus
//       keeps them (org.freedesktop.DBus.Debug.Stats.GetAllMatchRules)
//
// Exit status 0 on success; 1, with the reason on stderr, otherwise.
#include <gio/gio.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* kLogindName = "org.freedesktop.login1";
constexpr const char* kManagerInterface = "org.freedesktop.login1.Manager";
constexpr const char* kManagerObject = "/org/freedesktop/login1";
constexpr const char* kPrepareForSleep = "PrepareForSleep";
constexpr guint32 kDoNotQueue = 4;     // RequestName flag: fail rather than wait in line
constexpr guint32 kPrimaryOwner = 1;   // RequestName reply: the name is ours

int Fail(const char* what, GError* error) {
  std::fprintf(stderr, "logind_stand_in: %s: %s\n", what, error ? error->message : "failed");
  if (error) g_error_free(error);
  return 1;
}

GDBusConnection* ConnectToBus(GError** error) {
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, error);
  if (!address) return nullptr;
  const auto flags = GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
  GDBusConnection* connection = g_dbus_connection_new_for_address_sync(address, flags, nullptr, nullptr, error);
  g_free(address);
  return connection;
}

// A call to the bus itself; the reply, or null with `error` set.
GVariant* CallBus(GDBusConnection* connection, const char* interface, const char* method, GVariant* parameters,
                  const char* replyType, GError** error) {
  return g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", interface, method,
                                     parameters, G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
                                     error);
}

bool EmitPrepareForSleep(GDBusConnection* connection, const char* destination, bool sleeping, GError** error) {
  return g_dbus_connection_emit_signal(connection, destination, kManagerObject, kManagerInterface, kPrepareForSleep,
                                       g_variant_new("(b)", sleeping), error) &&
         g_dbus_connection_flush_sync(connection, nullptr, error);
}

bool ParseState(const std::string& word, bool& sleeping) {
  if (word != "sleep" && word != "wake") return false;
  sleeping = word == "sleep";
  return true;
}

int RunOwner() {
  GError* error = nullptr;
  GDBusConnection* connection = ConnectToBus(&error);
  if (!connection) return Fail("cannot connect to the bus", error);
  GVariant* reply = CallBus(connection, "org.freedesktop.DBus", "RequestName",
                            g_variant_new("(su)", kLogindName, kDoNotQueue), "(u)", &error);
  if (!reply) return Fail("RequestName", error);
  guint32 answer = 0;
  g_variant_get(reply, "(u)", &answer);
  g_variant_unref(reply);
  if (answer != kPrimaryOwner) return Fail("the name is taken", nullptr);
  std::printf("owner %s\n", g_dbus_connection_get_unique_name(connection));
  std::fflush(stdout);

  int status = 0;
  for (std::string line; status == 0 && std::getline(std::cin, line);) {
    bool sleeping = false;
    if (!ParseState(line, sleeping)) {
      status = Fail(("unknown command '" + line + "'").c_str(), nullptr);
    } else if (!EmitPrepareForSleep(connection, nullptr, sleeping, &error)) {
      status = Fail("PrepareForSleep", error);
    } else {
      std::printf("sent %s\n", line.c_str());
      std::fflush(stdout);
    }
  }
  g_dbus_connection_close_sync(connection, nullptr, nullptr);
  g_object_unref(connection);
  return status;
}

int RunImpostor(bool sleeping) {
  GError* error = nullptr;
  GDBusConnection* connection = ConnectToBus(&error);
  if (!connection) return Fail("cannot connect to the bus", error);
  if (!EmitPrepareForSleep(connection, nullptr, sleeping, &error)) return Fail("broadcast PrepareForSleep", error);
  GVariant* reply = CallBus(connection, "org.freedesktop.DBus", "ListNames", nullptr, "(as)", &error);
  if (!reply) return Fail("ListNames", error);
  const char* self = g_dbus_connection_get_unique_name(connection);
  GVariantIter* names = nullptr;
  const char* name = nullptr;
  int sent = 0;
  g_variant_get(reply, "(as)", &names);
  while (g_variant_iter_next(names, "&s", &name)) {
    if (name[0] != ':' || std::strcmp(name, self) == 0) continue;  // unique names: one per connection
    if (!EmitPrepareForSleep(connection, name, sleeping, &error)) return Fail("PrepareForSleep to a connection", error);
    ++sent;
  }
  g_variant_iter_free(names);
  g_variant_unref(reply);
  std::printf("sent to %d connections\n", sent);
  g_dbus_connection_close_sync(connection, nullptr, nullptr);
  g_object_unref(connection);
  return 0;
}

// The PrepareForSleep rules the bus holds now, one per connection that has any.
std::vector<std::string> PrepareForSleepRules(GDBusConnection* connection, GError** error) {
  std::vector<std::string> found;
  GVariant* reply =
      CallBus(connection, "org.freedesktop.DBus.Debug.Stats", "GetAllMatchRules", nullptr, "(a{sas})", error);
  if (!reply) return found;
  GVariantIter* connections = nullptr;
  const char* owner = nullptr;
  GVariantIter* rules = nullptr;
  g_variant_get(reply, "(a{sas})", &connections);
  while (g_variant_iter_next(connections, "{&sas}", &owner, &rules)) {
    const char* rule = nullptr;
    while (g_variant_iter_next(rules, "&s", &rule)) {
      if (std::strstr(rule, "member='PrepareForSleep'")) found.push_back(std::string(owner) + " " + rule);
    }
    g_variant_iter_free(rules);
  }
  g_variant_iter_free(connections);
  g_variant_unref(reply);
  return found;
}

int RunSubscribers(int count) {
  GError* error = nullptr;
  GDBusConnection* connection = ConnectToBus(&error);
  if (!connection) return Fail("cannot connect to the bus", error);
  std::vector<std::string> rules;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    rules = PrepareForSleepRules(connection, &error);
    if (error) return Fail("GetAllMatchRules", error);
    if (int(rules.size()) >= count || std::chrono::steady_clock::now() > deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  for (const std::string& rule : rules) std::printf("%s\n", rule.c_str());
  g_dbus_connection_close_sync(connection, nullptr, nullptr);
  g_object_unref(connection);
  if (int(rules.size()) < count) {
    std::fprintf(stderr, "logind_stand_in: %zu connections subscribe to PrepareForSleep, not %d\n", rules.size(), count);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  bool sleeping = false;
  if (mode == "owner" && argc == 2) return RunOwner();
  if (mode == "impostor" && argc == 3 && ParseState(argv[2], sleeping)) return RunImpostor(sleeping);
  if (mode == "subscribers" && argc == 3) return RunSubscribers(std::atoi(argv[2]));
  std::fprintf(stderr, "usage: logind_stand_in owner | impostor sleep|wake | subscribers COUNT\n");
  return 1;
}
