#include "native/drives/content_digest.h"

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

std::string file_digest(const std::filesystem::path &path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0)
    return {};
  ContentDigest digest;
  static thread_local unsigned char block[1 << 16];
  ssize_t n;
  // A stop signal ends the run before a large file is read to its end.
  while ((n = ::read(fd, block, sizeof block)) > 0 &&
         !(sim::stop_wanted && sim::stop_wanted()))
    digest.add(block, static_cast<std::size_t>(n));
  if (n > 0) {
    n = -1;
    errno = EINTR;
  }
  int cause = errno;
  ::close(fd);
  if (n < 0) {
    errno = cause;
    return {};
  }
  return digest.hex();
}

} // namespace native
