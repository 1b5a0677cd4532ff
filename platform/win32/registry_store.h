// registry_store.h: where the current user's store lives and how it is read
// and changed safely while other processes may be doing the same.
//
// The store is $XDG_CONFIG_HOME/quorvellan/user.reg ($HOME/.config when
// XDG_CONFIG_HOME is unset, empty or relative; the passwd entry's home when
// HOME is unset or empty). Key and value names never take part in any path.
#pragma once

#include <functional>
#include <string>

#include "win32/registry_tree.h"

struct RegistryStorePaths {
  std::string directory;  // .../quorvellan, mode 0700
  std::string file;       // .../quorvellan/user.reg, mode 0600
  std::string lock;       // user.reg.lock: writers hold it exclusively
  std::string temporary;  // user.reg.tmp: the next contents, written by the lock holder only
};

// The store's paths from the environment; ERROR_PATH_NOT_FOUND when no home is known.
LONG LocateRegistryStore(RegistryStorePaths& paths);

// The store's current contents (another process may have written since the
// last call). No file reads as an empty store; so does a damaged one, which is
// first kept aside under a new name (one line on stderr says which).
LONG ReadRegistryStore(RegistryKey& root);

// Reads the store under the writers' lock, lets `change` edit it, and when
// `change` succeeds having set `changed`, replaces the file atomically and
// durably before the lock is released. The result is `change`'s, or the error
// that kept the store from being read or written (the file then is as it was).
using RegistryChange = std::function<LONG(RegistryKey& root, bool& changed)>;
LONG UpdateRegistryStore(const RegistryChange& change);
