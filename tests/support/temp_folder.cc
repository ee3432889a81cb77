/*
 * Makes a folder with a fresh name in the system's temporary directory and removes the whole of it
 * on destruction. The constructor either sets path_ or throws, so the other methods can rely on
 * it; they take paths relative to the folder and resolve them through `at`.
 */
#include "tests/support/temp_folder.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tavo::test {

TempFolder::TempFolder() {
  // A name nobody holds, made by this process alone (create_directory fails on one that exists).
  std::filesystem::path base = std::filesystem::temp_directory_path();
  auto seed =
      static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::string name = "tavo-test-";
    unsigned long long n = seed + static_cast<unsigned long long>(attempt) * 7919;
    // Six base-36 digits, the lowest first: n = 37 gives "bbaaaa" (37 % 36 = 1, then 1, then
    // zeros).
    for (int i = 0; i < 6; ++i, n /= 36) name += kLetters[n % 36];
    std::error_code error;
    if (std::filesystem::create_directory(base / name, error)) {
      // "/" between components on every system, as native paths have it.
      path_ = (base / name).generic_string();
      return;
    }
    // False without an error means that the directory exists already, so another name is tried; a
    // real error would only repeat.
    if (error) throw std::runtime_error("cannot make a temporary folder in " + base.string());
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
  }
  throw std::runtime_error("no free temporary folder name in " + base.string());
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // The overload with an error code does not throw for a file it cannot remove, as a destructor
  // must not.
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
  // A failed open leaves the stream failed too, so this one check covers it.
  if (!out) throw std::runtime_error("cannot write " + target.string());
}

std::string TempFolder::read(std::string_view relative) const {
  std::ifstream in(at(relative), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + at(relative));
  std::ostringstream bytes;
  // An empty file inserts nothing and sets failbit on `bytes`, but str() still gives "".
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
