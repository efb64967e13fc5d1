#include "native/drives/content_digest.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include "platform/sim/drives/drive.h"

namespace native {

namespace {

// Fetched once: OpenSSL 3 looks the algorithm up afresh at every implicit
// fetch, which costs more than the digest of a small file.
const EVP_MD *sha256() {
  static EVP_MD *md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  return md;
}

} // namespace

struct ContentDigest::State {
  EVP_MD_CTX *context = EVP_MD_CTX_new();
  ~State() { EVP_MD_CTX_free(context); }
};

ContentDigest::ContentDigest() : state_(std::make_unique<State>()) {
  EVP_DigestInit_ex2(state_->context, sha256(), nullptr);
}

ContentDigest::~ContentDigest() = default;

void ContentDigest::add(const void *bytes, std::size_t n) {
  EVP_DigestUpdate(state_->context, bytes, n);
}

std::string ContentDigest::hex() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  EVP_DigestFinal_ex(state_->context, digest, &length);
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (unsigned i = 0; i < length; ++i) {
    text += digits[digest[i] >> 4];
    text += digits[digest[i] & 15];
  }
  return text;
}

std::string file_digest(const std::filesystem::path &path, std::uint64_t most,
                        std::uint64_t *bytes) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0)
    return {};
  ContentDigest digest;
  static thread_local unsigned char block[1 << 16];
  std::uint64_t got = 0;
  ssize_t n = 0;
  // A stop signal ends the run before a large file is read to its end.
  bool stopped = false;
  while (got < most && !(stopped = sim::stop_wanted && sim::stop_wanted()) &&
         (n = ::read(fd, block,
                     static_cast<std::size_t>(std::min<std::uint64_t>(
                         most - got, sizeof block)))) > 0) {
    digest.add(block, static_cast<std::size_t>(n));
    got += static_cast<std::uint64_t>(n);
  }
  int cause = stopped ? EINTR : errno;
  ::close(fd);
  if (n < 0 || stopped) {
    errno = cause;
    return {};
  }
  if (bytes)
    *bytes = got;
  return digest.hex();
}

} // namespace native
