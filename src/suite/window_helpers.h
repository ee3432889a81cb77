// The small helpers a window manager registers: the translator (which would translate the
// window's texts; this suite keeps them as written), the toolbar, and the text matcher.
#pragma once

#include <map>
#include <string>

namespace tavo::suite {

class TranslatorClass {
 public:
  void init() { live_ = true; }
  void kill() { live_ = false; }
  bool live() const { return live_; }
  // The text as the user's language shows it; the suite's texts are already in Spanish.
  std::string translate(const std::string& text) const { return text; }

 private:
  bool live_ = false;
};

class ToolbarClass {
 public:
  void init() { live_ = true; }
  void kill() { live_ = false; }
  bool live() const { return live_; }

 private:
  bool live_ = false;
};

// Matches texts loosely; option 1 ignores case, option 2 matches whole words only.
class FuzzyClass {
 public:
  void init() { live_ = true; }
  void kill() { live_ = false; }
  void setOption(int option, int value) { options_[option] = value; }
  int option(int option) const {
    auto found = options_.find(option);
    return found == options_.end() ? 0 : found->second;
  }
  bool live() const { return live_; }
  // True when `text` holds `pattern`, under the options set.
  bool matches(const std::string& text, const std::string& pattern) const;

 private:
  bool live_ = false;
  std::map<int, int> options_;
};

}  // namespace tavo::suite
