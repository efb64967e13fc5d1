#include "platform/sim/drives/archive_image.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>

#include <sys/mman.h>
#include <unistd.h>

#include "platform/sim/drives/formats/container.h"
#include "platform/sim/drives/host_time.h"

namespace sim {

namespace {

// What format_of needs to tell every format apart.
constexpr std::size_t head_bytes = 16;

bool write_all(int fd, const u8 *from, std::size_t n) {
  while (n > 0) {
    ssize_t put = ::write(fd, from, n);
    if (put < 0 && errno == EINTR)
      continue;
    if (put <= 0)
      return false;
    from += put;
    n -= static_cast<std::size_t>(put);
  }
  return true;
}

std::string article_and_name(formats::ImageFormat format) {
  std::string name = formats::format_name(format);
  return (name[0] == 'I' ? "an " : "a ") + name;
}

} // namespace

formats::ImageFormat format_of_file(int fd) {
  u8 head[head_bytes] = {};
  std::size_t got = 0;
  while (got < sizeof head) {
    ssize_t n =
        ::pread(fd, head + got, sizeof head - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    got += static_cast<std::size_t>(n);
  }
  return formats::format_of({head, got});
}

int temporary_file() {
  const char *dir = std::getenv("TMPDIR");
  int fd = -1;
  if (dir && *dir)
    fd = ::open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0)
    fd = ::open("/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  return fd;
}

int memory_file() {
  int fd = ::memfd_create("quildo-image", MFD_CLOEXEC);
  return fd >= 0 ? fd : temporary_file();
}

namespace {

// A container's member is streamed to a file of its own on disk, since a
// raw member may be as large as a FAT16 volume; one of another format is
// then read from there as a file of its own would be.
std::string decode_container(int fd, DecodedImage *out) {
  int member_fd = temporary_file();
  if (member_fd < 0)
    return std::string("no file to take its image out into: ") +
           std::strerror(errno);
  formats::ContainerMember member;
  std::string fault = formats::extract_container_member(fd, member_fd, &member);
  if (fault.empty() && member.format == formats::ImageFormat::raw) {
    *out = {member_fd, member.size, 512, {}};
    return "";
  }
  // The container's own phrases name the member where there is one; a
  // member that cannot be decoded is named here.
  if (fault.empty()) {
    fault = decode_image_file(member_fd, member.size, member.format, out);
    if (!fault.empty())
      fault = member.name + ": " + fault;
  }
  ::close(member_fd);
  return fault;
}

} // namespace

std::string decode_image_file(int fd, std::uint64_t file_size,
                              formats::ImageFormat format, DecodedImage *out) {
  *out = {};
  if (format == formats::ImageFormat::container)
    return decode_container(fd, out);
  if (file_size > formats::most_image_bytes)
    return article_and_name(format) + " image larger than 64 MB";
  // Mapped, not copied: the file's pages are the host's cache, so what the
  // reader holds is the image it makes.
  std::size_t n = static_cast<std::size_t>(file_size);
  void *mapped =
      n == 0 ? nullptr : ::mmap(nullptr, n, PROT_READ, MAP_PRIVATE, fd, 0);
  if (mapped == MAP_FAILED)
    return std::string("it cannot be read: ") + std::strerror(errno);
  formats::SectorImage image;
  std::string fault = formats::decode_image(
      format, {static_cast<const u8 *>(mapped), n}, &image);
  if (mapped)
    ::munmap(mapped, n);
  if (!fault.empty())
    return fault;
  int raw = memory_file();
  if (raw < 0)
    return std::string("no file to hold its sectors: ") + std::strerror(errno);
  if (!write_all(raw, image.bytes.data(), image.bytes.size())) {
    int error = errno;
    ::close(raw);
    return std::string("no room for its sectors: ") + std::strerror(error);
  }
  *out = {raw, image.bytes.size(), image.sector_size,
          std::move(image.unreadable)};
  return "";
}

namespace {

struct KeptImage {
  dev_t device;
  ino_t inode;
  off_t size;
  timespec modified, changed;
  formats::ImageFormat format;
  DecodedImage image; // its descriptor the cache's own
};

bool holds(const KeptImage &k, const struct stat &st,
           formats::ImageFormat format) {
  return k.device == st.st_dev && k.inode == st.st_ino &&
         k.size == st.st_size && same_time(k.modified, st.st_mtim) &&
         same_time(k.changed, st.st_ctim) && k.format == format;
}

// The last read first.
std::vector<KeptImage> &kept_images() {
  static std::vector<KeptImage> kept;
  return kept;
}

// image with a descriptor of its own in *out: "" or why there is none.
std::string copy_of(const DecodedImage &image, DecodedImage *out) {
  int fd = ::fcntl(image.fd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0)
    return std::string("no descriptor for its sectors: ") +
           std::strerror(errno);
  *out = image;
  out->fd = fd;
  return "";
}

void keep(const struct stat &st, formats::ImageFormat format,
          const DecodedImage &image) {
  std::vector<KeptImage> &kept = kept_images();
  DecodedImage own;
  if (image.size > most_kept_bytes || !copy_of(image, &own).empty())
    return;
  kept.insert(kept.begin(), {st.st_dev, st.st_ino, st.st_size, st.st_mtim,
                             st.st_ctim, format, std::move(own)});
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    total += kept[i].image.size;
    if (total > most_kept_bytes) {
      for (std::size_t j = i; j < kept.size(); ++j)
        ::close(kept[j].image.fd);
      kept.resize(i);
      break;
    }
  }
}

} // namespace

std::string decode_image_file_once(int fd, const struct stat &status,
                                   formats::ImageFormat format,
                                   DecodedImage *out) {
  std::vector<KeptImage> &kept = kept_images();
  for (std::size_t i = 0; i < kept.size(); ++i)
    if (holds(kept[i], status, format)) {
      std::rotate(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(i),
                  kept.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      return copy_of(kept.front().image, out);
    }
  std::string fault = decode_image_file(
      fd, static_cast<std::uint64_t>(status.st_size), format, out);
  if (fault.empty())
    keep(status, format, *out);
  return fault;
}

} // namespace sim
