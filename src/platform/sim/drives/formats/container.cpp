#include "platform/sim/drives/formats/container.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sim::formats {

namespace {

using u64 = std::uint64_t;

// libarchive's blocks are copied through this much at a time, in and out.
constexpr std::size_t block_size = 64 * 1024;
// What is read of a member before it is judged: the boot sector and the
// first bytes of a DOS 1 diskette's FAT.
constexpr std::size_t head_size = 1024;

// The container read by pread from where libarchive asks, so that the
// caller's file offset is neither used nor moved.
struct Source {
  int fd;
  u64 at = 0;
  std::array<u8, block_size> block{};
};

la_ssize_t read_block(archive *a, void *data, const void **block) {
  auto *s = static_cast<Source *>(data);
  for (;;) {
    ssize_t got = ::pread(s->fd, s->block.data(), s->block.size(),
                          static_cast<off_t>(s->at));
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0) {
      archive_set_error(a, errno, "%s", std::strerror(errno));
      return -1;
    }
    s->at += static_cast<u64>(got);
    *block = s->block.data();
    return got;
  }
}

la_int64_t seek_to(archive *a, void *data, la_int64_t offset, int whence) {
  auto *s = static_cast<Source *>(data);
  struct stat st {};
  la_int64_t base = 0;
  if (whence == SEEK_CUR)
    base = static_cast<la_int64_t>(s->at);
  else if (whence == SEEK_END) {
    if (::fstat(s->fd, &st) != 0) {
      archive_set_error(a, errno, "%s", std::strerror(errno));
      return ARCHIVE_FATAL;
    }
    base = st.st_size;
  }
  if (offset < -base)
    return ARCHIVE_FATAL;
  s->at = static_cast<u64>(base + offset);
  return static_cast<la_int64_t>(s->at);
}

struct ArchiveFree {
  void operator()(archive *a) const { archive_read_free(a); }
};
using Archive = std::unique_ptr<archive, ArchiveFree>;

// The containers of diskette images, and no filter that runs a program.
Archive open_container(Source *source, std::string *fault) {
  Archive a(archive_read_new());
  if (!a) {
    *fault = "no memory to read the container";
    return a;
  }
  archive_read_support_filter_gzip(a.get());
  archive_read_support_filter_xz(a.get());
  archive_read_support_format_zip(a.get());
  archive_read_support_format_7zip(a.get());
  // A gzip or xz file is one member, the raw format's.
  archive_read_support_format_raw(a.get());
  archive_read_set_read_callback(a.get(), read_block);
  archive_read_set_seek_callback(a.get(), seek_to);
  archive_read_set_callback_data(a.get(), source);
  if (archive_read_open1(a.get()) != ARCHIVE_OK) {
    const char *why = archive_error_string(a.get());
    *fault = std::string("the container cannot be read: ") +
             (why ? why : "of no format known");
    a.reset();
  }
  return a;
}

u32 le16(const std::vector<u8> &b, std::size_t at) {
  return static_cast<u32>(b[at] | b[at + 1] << 8);
}

bool power_of_two(u32 n) { return n != 0 && (n & (n - 1)) == 0; }

// The bytes of the volume whose boot sector opens head, or 0 when its
// parameter block is no FAT volume's.
u64 boot_sector_volume(const std::vector<u8> &head) {
  if (head.size() < 512 || (head[0] != 0xEB && head[0] != 0xE9))
    return 0;
  u32 sector = le16(head, 0x0B), fats = head[0x10], media = head[0x15];
  u64 sectors = le16(head, 0x13);
  if (sectors == 0)
    sectors = le16(head, 0x20) | u64{le16(head, 0x22)} << 16;
  bool sound = power_of_two(sector) && sector >= 128 && sector <= 4096 &&
               power_of_two(head[0x0D]) && le16(head, 0x0E) != 0 &&
               (fats == 1 || fats == 2) && (media == 0xF0 || media >= 0xF8);
  return sound ? sectors * sector : 0;
}

// The bytes of the DOS 1 diskette (no parameter block) whose first FAT
// sector is in head, or 0.
u64 dos1_volume(const std::vector<u8> &head) {
  struct Dos1 {
    u8 media;
    u64 size;
  };
  static constexpr Dos1 diskettes[] = {
      {0xFE, 163840}, {0xFC, 184320}, {0xFF, 327680}, {0xFD, 368640}};
  if (head.size() < 515 || head[513] != 0xFF || head[514] != 0xFF)
    return 0;
  for (const Dos1 &d : diskettes)
    if (head[512] == d.media)
      return d.size;
  return 0;
}

// What a member's first bytes make of it: an image of a format taken, and
// the most bytes it may have.
struct Judgement {
  bool taken = false;
  ImageFormat format = ImageFormat::raw;
  u64 limit = 0;
  std::string fault;
};

Judgement judge(const std::vector<u8> &head) {
  ImageFormat format = format_of(head);
  if (format == ImageFormat::container)
    return {};
  if (format != ImageFormat::raw)
    return {true, format, most_image_bytes, ""};
  u64 volume = boot_sector_volume(head);
  if (volume == 0)
    volume = dos1_volume(head);
  if (volume == 0)
    return {};
  if (volume > most_member_bytes)
    return {true, format, volume,
            "boot sector claims " + std::to_string(volume) +
                " bytes, more than 2 GB"};
  return {true, format, volume, ""};
}

std::string too_large(const std::string &name, const Judgement &j) {
  if (j.format != ImageFormat::raw)
    return name + " is larger than the 64 MB an image file may have";
  return name + " holds more than the " + std::to_string(j.limit) +
         " bytes its boot sector claims";
}

std::string damaged(archive *a, const std::string &name) {
  const char *why = archive_error_string(a);
  return name +
         " cannot be read from the container: " + (why ? why : "it is damaged");
}

// The member's first bytes: up to head_size, fewer when it is shorter.
std::string read_head(archive *a, const std::string &name,
                      std::vector<u8> *head) {
  head->resize(head_size);
  std::size_t have = 0;
  while (have < head_size) {
    la_ssize_t got =
        archive_read_data(a, head->data() + have, head_size - have);
    if (got < 0)
      return damaged(a, name);
    if (got == 0)
      break;
    have += static_cast<std::size_t>(got);
  }
  head->resize(have);
  return "";
}

std::string write_all(int fd, const u8 *bytes, std::size_t n, u64 at,
                      const std::string &name) {
  while (n > 0) {
    ssize_t put = ::pwrite(fd, bytes, n, static_cast<off_t>(at));
    if (put < 0 && errno == EINTR)
      continue;
    if (put <= 0)
      return "cannot write " + name +
             " to a temporary file: " + std::strerror(put < 0 ? errno : ENOSPC);
    bytes += put;
    at += static_cast<u64>(put);
    n -= static_cast<std::size_t>(put);
  }
  return "";
}

// The rest of the member after its head, streamed to out_fd behind it.
std::string copy_member(archive *a, const std::vector<u8> &head,
                        const Judgement &j, int out_fd,
                        ContainerMember *member) {
  if (head.size() > j.limit)
    return too_large(member->name, j);
  std::string fault =
      write_all(out_fd, head.data(), head.size(), 0, member->name);
  member->size = head.size();
  std::vector<u8> block(block_size);
  while (fault.empty()) {
    la_ssize_t got = archive_read_data(a, block.data(), block.size());
    if (got < 0)
      return damaged(a, member->name);
    if (got == 0)
      break;
    auto n = static_cast<std::size_t>(got);
    if (n > j.limit - member->size)
      return too_large(member->name, j);
    fault = write_all(out_fd, block.data(), n, member->size, member->name);
    member->size += n;
  }
  return fault;
}

} // namespace

std::string extract_container_member(int container_fd, int out_fd,
                                     ContainerMember *member) {
  *member = {};
  std::string fault;
  auto source = std::make_unique<Source>(Source{container_fd});
  Archive a = open_container(source.get(), &fault);
  if (!a)
    return fault;
  std::vector<u8> head;
  for (;;) {
    archive_entry *entry = nullptr;
    int status = archive_read_next_header(a.get(), &entry);
    if (status == ARCHIVE_EOF)
      return "the container holds no diskette image";
    if (status < ARCHIVE_WARN)
      return damaged(a.get(), "a member");
    if (archive_entry_filetype(entry) != AE_IFREG)
      continue;
    // A gzip or xz file's one member has no name of its own.
    const char *path = archive_entry_pathname(entry);
    member->name = archive_format(a.get()) == ARCHIVE_FORMAT_RAW || !path
                       ? "the packed image"
                       : path;
    if (!(fault = read_head(a.get(), member->name, &head)).empty())
      return fault;
    Judgement j = judge(head);
    if (!j.taken)
      continue;
    if (!j.fault.empty())
      return member->name + "'s " + j.fault;
    // A size the container gives is refused before a byte is written.
    if (archive_entry_size_is_set(entry) &&
        static_cast<u64>(archive_entry_size(entry)) > j.limit)
      return too_large(member->name, j);
    member->format = j.format;
    return copy_member(a.get(), head, j, out_fd, member);
  }
}

} // namespace sim::formats
