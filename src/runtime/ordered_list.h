// The in-memory ordered lists of the suite's windows: entries kept in order, added at the end or
// at their sorted place, found by key, read and replaced by position, deleted, counted, emptied.
// Positions count from 1, as the suite's code counts them.
//
// Every operation locks the list, so a list shared on purpose by several windows (the suite's
// INI lines) is safe across threads; entries are handed out as copies, never as references.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/list_source.h"

namespace tavo::rt {

template <class Entry>
class OrderedList {
 public:
  std::size_t count() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
  }
  bool empty() const { return count() == 0; }

  // The entry at `position` (1 to count), or nothing when there is none.
  std::optional<Entry> get(std::size_t position) const {
    std::lock_guard lock(mutex_);
    if (position < 1 || position > entries_.size()) return std::nullopt;
    return entries_[position - 1];
  }
  // Replaces the entry at `position`; false when there is none.
  bool put(std::size_t position, Entry entry) {
    std::lock_guard lock(mutex_);
    if (position < 1 || position > entries_.size()) return false;
    entries_[position - 1] = std::move(entry);
    touch();
    return true;
  }
  // Adds at the end; returns the new entry's position.
  std::size_t append(Entry entry) {
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
    touch();
    return entries_.size();
  }
  // Adds after every entry that does not sort after it (so equal keys keep their arrival order);
  // returns the new entry's position.
  template <class Less>
  std::size_t insertSorted(Entry entry, Less less) {
    std::lock_guard lock(mutex_);
    auto at = std::upper_bound(entries_.begin(), entries_.end(), entry, less);
    auto index = static_cast<std::size_t>(at - entries_.begin());
    entries_.insert(at, std::move(entry));
    touch();
    return index + 1;
  }
  // The position of the first entry equal to `entry` under `less`, in a list kept in that order:
  // found in logarithmic time.
  template <class Less>
  std::optional<std::size_t> findSorted(const Entry& entry, Less less) const {
    std::lock_guard lock(mutex_);
    auto at = std::lower_bound(entries_.begin(), entries_.end(), entry, less);
    if (at == entries_.end() || less(entry, *at)) return std::nullopt;
    return static_cast<std::size_t>(at - entries_.begin()) + 1;
  }
  // Puts `entries` in place of every entry, in their order.
  void assign(std::vector<Entry> entries) {
    std::lock_guard lock(mutex_);
    entries_ = std::move(entries);
    touch();
  }
  // The position of the first entry that satisfies `match`.
  template <class Match>
  std::optional<std::size_t> find(Match match) const {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (match(entries_[i])) return i + 1;
    }
    return std::nullopt;
  }
  bool remove(std::size_t position) {
    std::lock_guard lock(mutex_);
    if (position < 1 || position > entries_.size()) return false;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position - 1));
    touch();
    return true;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
    touch();
  }
  // A copy of every entry, in order.
  std::vector<Entry> snapshot() const {
    std::lock_guard lock(mutex_);
    return entries_;
  }
  // Calls `change` on every entry in order, under one lock.
  template <class Change>
  void forEach(Change change) {
    std::lock_guard lock(mutex_);
    for (auto& e : entries_) change(e);
    touch();
  }
  // Reads one entry under the lock without copying it; false when there is none.
  template <class Read>
  bool read(std::size_t position, Read reader) const {
    std::lock_guard lock(mutex_);
    if (position < 1 || position > entries_.size()) return false;
    reader(entries_[position - 1]);
    return true;
  }
  unsigned long long version() const { return version_.load(); }

 private:
  void touch() { version_.fetch_add(1); }

  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
  std::atomic<unsigned long long> version_{0};
};

// Shows an ordered list in a list or tree control, one function a column, and optionally the
// entry's mark, level and colours.
template <class Entry>
class ListAdapter : public ListSource {
 public:
  using Column = std::function<std::string(const Entry&)>;

  ListAdapter(OrderedList<Entry>& list, std::vector<Column> columns)
      : list_(list), columns_(std::move(columns)) {}

  ListAdapter& withMark(std::function<bool(const Entry&)> get,
                        std::function<void(Entry&, bool)> set) {
    getMark_ = std::move(get);
    setMark_ = std::move(set);
    return *this;
  }
  ListAdapter& withLevel(std::function<int(const Entry&)> level,
                         std::function<void(Entry&, int)> setLevel = {}) {
    level_ = std::move(level);
    setLevel_ = std::move(setLevel);
    return *this;
  }
  ListAdapter& withColours(std::function<RowColours(const Entry&)> colours) {
    colours_ = std::move(colours);
    return *this;
  }

  std::size_t rowCount() const override { return list_.count(); }
  std::string cell(std::size_t row, std::size_t column) const override {
    std::string value;
    if (column < columns_.size()) {
      list_.read(row + 1, [&](const Entry& e) { value = columns_[column](e); });
    }
    return value;
  }
  bool marked(std::size_t row) const override {
    bool value = false;
    if (getMark_) list_.read(row + 1, [&](const Entry& e) { value = getMark_(e); });
    return value;
  }
  void setMarked(std::size_t row, bool marked) override {
    if (!setMark_) return;
    auto entry = list_.get(row + 1);
    if (!entry) return;
    setMark_(*entry, marked);
    list_.put(row + 1, std::move(*entry));
  }
  int level(std::size_t row) const override {
    int value = 1;
    if (level_) list_.read(row + 1, [&](const Entry& e) { value = level_(e); });
    return value;
  }
  void setLevel(std::size_t row, int level) override {
    if (!setLevel_) return;
    auto entry = list_.get(row + 1);
    if (!entry) return;
    setLevel_(*entry, level);
    list_.put(row + 1, std::move(*entry));
  }
  RowColours colours(std::size_t row) const override {
    RowColours value;
    if (colours_) list_.read(row + 1, [&](const Entry& e) { value = colours_(e); });
    return value;
  }
  unsigned long long version() const override { return list_.version(); }

 private:
  OrderedList<Entry>& list_;
  std::vector<Column> columns_;
  std::function<bool(const Entry&)> getMark_;
  std::function<void(Entry&, bool)> setMark_;
  std::function<int(const Entry&)> level_;
  std::function<void(Entry&, int)> setLevel_;
  std::function<RowColours(const Entry&)> colours_;
};

}  // namespace tavo::rt
