/*
 * Turns the text a control hands over into the typed value behind it. Input that does not fit the
 * type becomes a default instead of an error.
 */
#include "runtime/variable.h"

#include <charconv>

#include "platform/fixed_text.h"

namespace tavo::rt {

namespace {

// The whole text, outer blanks aside, must be one decimal number: "12a", "+5", an empty text and
// an overflow all give 0.
long long parseNumber(std::string_view text) {
  text = rtrim(ltrim(text));
  long long value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

}  // namespace

TextVariable::TextVariable(std::size_t width, std::string_view initial) : width_(width) {
  set(initial);
}

void TextVariable::set(std::string_view value) {
  value_ = fit(value, width_);
}

bool TextVariable::blank() const {
  return isBlank(value_);
}

void ByteVariable::take(std::string_view value) {
  // Only the low eight bits are kept: 256 becomes 0.
  value_ = static_cast<std::uint8_t>(parseNumber(value));
}

void DateVariable::take(std::string_view value) {
  value_ = Date::parseDayMonthYear(value).value_or(Date());
}

SharedTextVariable::SharedTextVariable(std::size_t width, std::string_view initial)
    : width_(width), value_(fit(initial, width)) {}

std::string SharedTextVariable::get() const {
  std::lock_guard lock(mutex_);
  return value_;
}

void SharedTextVariable::set(std::string_view value) {
  // Fitted before locking, so the mutex covers only the move.
  std::string fitted = fit(value, width_);
  std::lock_guard lock(mutex_);
  value_ = std::move(fitted);
}

bool SharedTextVariable::blank() const {
  // get() locks mutex_, so it must not be held here too.
  return isBlank(get());
}

void SharedIntVariable::take(std::string_view value) {
  set(parseNumber(value));
}

}  // namespace tavo::rt
