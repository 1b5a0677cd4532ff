// power_notes.cpp: suspend and resume reported from outside the window
// system's thread (a host's watcher thread, a signal handler). The report is
// only noted in an atomic and the host's wait woken; the next message
// retrieval turns the notes into HostPower on this thread, in the order they
// came, so the window system's records are never touched from elsewhere.
#include <atomic>
#include <cstdint>

#include "host/host_windows.h"
#include "win32/window_system.h"
#include "win32/window_table.h"

namespace {

// The notes not yet delivered, as one word so that noting is a single
// compare-and-swap: the count in the low bits, then one bit per note (set for
// a suspend), oldest first. A burst beyond the capacity (never seen: a machine
// sleeps and wakes in turn) keeps the oldest notes and replaces the last one,
// so the final state is always the one reported.
std::atomic<std::uint32_t> pendingNotes{0};
static_assert(std::atomic<std::uint32_t>::is_always_lock_free);

constexpr unsigned kCapacity = 16;
constexpr std::uint32_t kCountMask = 0x1F;  // 0..kCapacity
constexpr unsigned kFirstKindBit = 8;

}  // namespace

void NoteHostPower(bool suspending) {
  std::uint32_t notes = pendingNotes.load();
  std::uint32_t noted;
  do {
    const unsigned count = notes & kCountMask;
    const unsigned slot = count < kCapacity ? count : kCapacity - 1;
    const std::uint32_t kind = std::uint32_t{1} << (kFirstKindBit + slot);
    noted = ((notes & ~kCountMask & ~kind) | (suspending ? kind : 0)) | (slot + 1);
  } while (!pendingNotes.compare_exchange_weak(notes, noted));
  if (HostWindowSystem* host = theHost.windows) host->WakeUp();
}

void DeliverPowerNotes() {
  const std::uint32_t notes = pendingNotes.exchange(0);
  const unsigned count = notes & kCountMask;
  for (unsigned slot = 0; slot < count; ++slot) HostPower((notes >> (kFirstKindBit + slot)) & 1);
}
