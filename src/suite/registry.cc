/*
 * Keeps an in-memory copy of the ARH records, replaced as a whole on each reload. A local change
 * goes through LEERARH, which reloads and then announces; an announced one goes through the
 * listener, which only reloads.
 */
#include "suite/registry.h"

#include <mutex>

#include "runtime/transcript.h"
#include "store/file.h"

namespace tavo::suite {

namespace {

struct Loaded {
  std::mutex mutex;
  std::vector<store::ArhRecord> records;
  int loads = 0;
};

Loaded& loaded() {
  static Loaded l;
  return l;
}

// The topic of the registry's announcements between workstations.
constexpr const char* kRegistryChanged = "leerarh";

std::size_t reload() {
  std::vector<store::ArhRecord> records;
  store::File<store::ArhRecord> arh;
  arh.set(store::ArhRecord{});
  for (store::ArhRecord r; arh.next(r);) records.push_back(r);
  std::size_t count = records.size();
  {
    // The file was read without the lock, so readers keep getting the old list until this short
    // swap.
    std::lock_guard lock(loaded().mutex);
    loaded().records = std::move(records);
    ++loaded().loads;
  }
  return count;
}

}  // namespace

void LEERARH() {
  rt::Transcript::write("leerarh " + std::to_string(reload()));
  store::Database::announce(kRegistryChanged);
}

void reloadAnnouncedRegistry() {
  // Not announced again, or two workstations would keep triggering each other's reloads.
  rt::Transcript::write("leerarh " + std::to_string(reload()) + " notified");
}

void listenForRegistryChanges() {
  store::Database::listen(kRegistryChanged, reloadAnnouncedRegistry);
}

std::vector<store::ArhRecord> loadedRegistry() {
  std::lock_guard lock(loaded().mutex);
  return loaded().records;
}

int registryLoads() {
  std::lock_guard lock(loaded().mutex);
  return loaded().loads;
}

}  // namespace tavo::suite
