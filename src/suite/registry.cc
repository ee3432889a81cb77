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

}  // namespace

void LEERARH() {
  std::vector<store::ArhRecord> records;
  store::File<store::ArhRecord> arh;
  arh.set(store::ArhRecord{});
  for (store::ArhRecord r; arh.next(r);) records.push_back(r);
  std::size_t count = records.size();
  {
    std::lock_guard lock(loaded().mutex);
    loaded().records = std::move(records);
    ++loaded().loads;
  }
  rt::Transcript::write("leerarh " + std::to_string(count));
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
