#include "native/reports/account_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace native {

namespace {

// Room for the first lines, asked of the file system before the run
// starts, so that a full one is told before the first prompt.
constexpr off_t room_asked = 4096;

std::string problem(const char *option, const std::string &path,
                    const std::string &why) {
  return std::string(option) + " " + path + ": " + why;
}

} // namespace

std::string open_account_file(const char *option, const std::string &path,
                              AccountFile *file) {
  struct stat there;
  // Opening a FIFO or a device may wait or act: what is there is looked at
  // before it is opened.
  if (::stat(path.c_str(), &there) == 0 && !S_ISREG(there.st_mode))
    return problem(option, path, "not a regular file");
  int fd = ::open(
      path.c_str(),
      O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0)
    return problem(option, path, std::strerror(errno));
  struct stat opened;
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    ::close(fd);
    return problem(option, path, "not a regular file");
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  int cause = ::posix_fallocate(fd, 0, room_asked);
  if (cause == ENOSPC || cause == EDQUOT) {
    ::close(fd);
    return problem(option, path, std::strerror(cause));
  }
  if (::ftruncate(fd, 0) != 0) {
    cause = errno;
    ::close(fd);
    return problem(option, path, std::strerror(cause));
  }
  *file = {fd, path, 0};
  return "";
}

bool append_whole(AccountFile &file, const std::string &text) {
  const char *p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::pwrite(file.fd, p, left, file.whole + (p - text.data()));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      int cause = n < 0 ? errno : ENOSPC;
      (void)::ftruncate(file.fd, file.whole);
      errno = cause;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  file.whole += static_cast<off_t>(text.size());
  return true;
}

bool write_over(AccountFile &file, off_t offset, const std::string &text) {
  ssize_t n;
  do
    n = ::pwrite(file.fd, text.data(), text.size(), offset);
  while (n < 0 && errno == EINTR);
  if (n >= 0 && static_cast<std::size_t>(n) != text.size())
    errno = ENOSPC;
  return n >= 0 && static_cast<std::size_t>(n) == text.size();
}

void close_account_file(AccountFile &file) {
  if (file.fd >= 0)
    ::close(file.fd);
  file.fd = -1;
}

std::string account_write_problem(const char *option, const AccountFile &file,
                                  int cause) {
  return problem(option, file.path,
                 std::string("could not be written (") + std::strerror(cause) +
                     ")");
}

} // namespace native
