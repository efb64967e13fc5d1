// A host directory of the test's own under /tmp, removed when it goes.
#pragma once

#include <filesystem>
#include <string>

namespace test {

struct TempDir {
  std::filesystem::path path;
  // /tmp/quildo-<name>-XXXXXX, made at once.
  explicit TempDir(const char *name = "test");
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;
  // Empty again, for a target that runs many inputs in one directory.
  void fresh() const;
  // name is relative to path; folders on the way are made.
  void write(const std::string &name, const std::string &bytes) const;
  std::string read(const std::string &name) const;
};

} // namespace test
