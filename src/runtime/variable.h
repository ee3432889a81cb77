// The variables a window's controls show. A control reads its variable when the window is
// redisplayed and writes it when the user's value is taken (an accepted entry, a chosen item,
// Update). Window-local variables belong to the window's thread; module-wide and suite-wide
// variables shared by several windows lock themselves.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/date.h"

namespace tavo::rt {

class Variable {
 public:
  virtual ~Variable() = default;
  // The value as the control shows it.
  virtual std::string shown() const = 0;
  // The value the user gave the control.
  virtual void take(std::string_view value) = 0;
};

// Text of a fixed width in characters: a longer value is cut, trailing blanks are dropped.
class TextVariable : public Variable {
 public:
  explicit TextVariable(std::size_t width, std::string_view initial = {});
  const std::string& get() const { return value_; }
  void set(std::string_view value);
  std::size_t width() const { return width_; }
  bool blank() const;

  std::string shown() const override { return value_; }
  void take(std::string_view value) override { set(value); }

 private:
  std::size_t width_;
  std::string value_;
};

// A byte, shown "1" or "0" by a check box (any other number as its digits).
class ByteVariable : public Variable {
 public:
  explicit ByteVariable(std::uint8_t initial = 0) : value_(initial) {}
  std::uint8_t get() const { return value_; }
  void set(std::uint8_t value) { value_ = value; }

  std::string shown() const override { return std::to_string(value_); }
  void take(std::string_view value) override;

 private:
  std::uint8_t value_;
};

// A date shown as day.month.year; a text that names no date is taken as the empty date.
class DateVariable : public Variable {
 public:
  Date get() const { return value_; }
  void set(Date value) { value_ = value; }

  std::string shown() const override { return value_.dayMonthYear(); }
  void take(std::string_view value) override;

 private:
  Date value_;
};

// Text shared by several windows on several threads, read and written under its own lock.
class SharedTextVariable : public Variable {
 public:
  explicit SharedTextVariable(std::size_t width, std::string_view initial = {});
  std::string get() const;
  void set(std::string_view value);
  std::size_t width() const { return width_; }
  bool blank() const;

  std::string shown() const override { return get(); }
  void take(std::string_view value) override { set(value); }

 private:
  std::size_t width_;
  mutable std::mutex mutex_;
  std::string value_;
};

// A whole number shared by several windows (a progress value).
class SharedIntVariable : public Variable {
 public:
  explicit SharedIntVariable(long long initial = 0) : value_(initial) {}
  long long get() const { return value_.load(); }
  void set(long long value) { value_.store(value); }

  std::string shown() const override { return std::to_string(get()); }
  void take(std::string_view value) override;

 private:
  std::atomic<long long> value_;
};

}  // namespace tavo::rt
