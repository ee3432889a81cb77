#include "tests/support/temp_folder.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tavo::test {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tavo-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::at(std::string_view relative) const {
  return path_ + "/" + std::string(relative);
}

void TempFolder::write(std::string_view relative, std::string_view bytes) const {
  std::filesystem::path target(at(relative));
  std::filesystem::create_directories(target.parent_path());
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + target.string());
}

std::string TempFolder::read(std::string_view relative) const {
  std::ifstream in(at(relative), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + at(relative));
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool TempFolder::exists(std::string_view relative) const {
  return std::filesystem::exists(at(relative));
}

void TempFolder::makeFolder(std::string_view relative) const {
  std::filesystem::create_directories(at(relative));
}

}  // namespace tavo::test
