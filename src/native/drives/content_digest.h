// SHA-256 of what a restore wrote, as sha256sum prints it: the digest of
// bytes given a block at a time, and that of a host file read back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace native {

// The digest of bytes given in any number of blocks.
class ContentDigest {
public:
  ContentDigest();
  ~ContentDigest();
  ContentDigest(const ContentDigest &) = delete;
  ContentDigest &operator=(const ContentDigest &) = delete;

  void add(const void *bytes, std::size_t n);
  // The 64 lower-case hex digits of everything added; the digest is then
  // done with.
  std::string hex();

private:
  struct State;
  std::unique_ptr<State> state_;
};

// The digest of the host file path as it is now, of its first most bytes
// at most, and into *bytes how many it had; empty, with errno set, when it
// cannot be read or a stop signal came while it was.
std::string file_digest(const std::filesystem::path &path,
                        std::uint64_t most = UINT64_MAX,
                        std::uint64_t *bytes = nullptr);

} // namespace native
