// registry_test_hooks.h: lets tests stop a store write at each of its steps
// (for instance by killing the process there) to show that the file is never
// left torn.
#pragma once

enum class RegistryWriteStep {
  Locked,             // the writers' lock is held, nothing read yet
  TemporaryOpened,    // the next contents' file exists, empty
  HalfWritten,        // half of the next contents are in it
  Written,            // all of them are
  Synced,             // and are on disk
  Renamed,            // the next contents are the store
  DirectorySynced,    // and the rename is on disk
};

using RegistryWriteHook = void (*)(RegistryWriteStep step);

// Called at every step of every write until replaced; null for none.
void SetRegistryWriteHook(RegistryWriteHook hook);
