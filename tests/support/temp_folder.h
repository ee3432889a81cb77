// A temporary folder for one test, removed with everything in it when the test ends.
#pragma once

#include <string>
#include <string_view>

namespace tavo::test {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder's native path, without a trailing "/".
  const std::string& path() const { return path_; }
  // The native path of `relative` inside the folder.
  std::string at(std::string_view relative) const;

  // Writes `bytes` to `relative` (creating the folders on the way); reads a whole file back.
  void write(std::string_view relative, std::string_view bytes) const;
  std::string read(std::string_view relative) const;
  bool exists(std::string_view relative) const;
  void makeFolder(std::string_view relative) const;

 private:
  std::string path_;
};

}  // namespace tavo::test
