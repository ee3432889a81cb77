// The class library's INI manager: an object bound to one INI file. The module keeps one (on
// "tavo.INI") and the host hands it another; keys are read and written through the INI operations
// of the platform, not through these objects.
#pragma once

#include <string>

namespace tavo::suite {

class INIClass {
 public:
  explicit INIClass(std::string owner) : owner_(std::move(owner)) {}
  // `plain`: a plain INI file (not the suite's registry-backed kind).
  void init(std::string fileName, bool plain = true) {
    fileName_ = std::move(fileName);
    plain_ = plain;
    live_ = true;
  }
  void kill() { live_ = false; }
  const std::string& fileName() const { return fileName_; }
  bool plain() const { return plain_; }
  bool live() const { return live_; }
  const std::string& owner() const { return owner_; }

 private:
  std::string owner_;
  std::string fileName_;
  bool plain_ = true;
  bool live_ = false;
};

}  // namespace tavo::suite
