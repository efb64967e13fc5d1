#include "support/temp_dir.h"

#include <cstdlib>

#include "support/drive_tree.h"

namespace test {

namespace fs = std::filesystem;

TempDir::TempDir(const char *name) {
  std::string pattern = "/tmp/quildo-" + std::string(name) + "-XXXXXX";
  path = mkdtemp(pattern.data());
}

TempDir::~TempDir() { fs::remove_all(path); }

void TempDir::fresh() const {
  fs::remove_all(path);
  fs::create_directories(path);
}

void TempDir::write(const std::string &name, const std::string &bytes) const {
  write_file(path / name, bytes);
}

std::string TempDir::read(const std::string &name) const {
  return file_bytes(path / name);
}

} // namespace test
