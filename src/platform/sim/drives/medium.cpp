#include "platform/sim/drives/medium.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>

#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/sim/drives/archive_image.h"
#include "platform/sim/drives/host_time.h"

namespace sim {

namespace {

// The boot sector and the first FAT sector of a 512-byte-sector diskette:
// a change of diskette changes its serial number or its FAT.
constexpr std::size_t first_sectors_size = 1024;
// DOS tries a sector four times before it gives up.
constexpr int read_attempts = 4;
// A read's buffer is given back when it grew past this.
constexpr std::size_t kept_span = 64 * 1024;
// Why a sector of an archive image cannot be read.
constexpr char recorded_error[] = "the image records a data error";

std::uint64_t disk_sequence_of(int fd) {
  std::uint64_t sequence = 0;
  return ::ioctl(fd, BLKGETDISKSEQ, &sequence) == 0 ? sequence : 0;
}

std::uint64_t size_of(int fd, const struct stat &st) {
  if (!S_ISBLK(st.st_mode))
    return static_cast<std::uint64_t>(st.st_size);
  off_t end = ::lseek(fd, 0, SEEK_END);
  return end > 0 ? static_cast<std::uint64_t>(end) : 0;
}

} // namespace

Medium::~Medium() { close(); }

void Medium::close() {
  if (fd_ >= 0)
    ::close(fd_);
  fd_ = -1;
  decoded_ = false;
  unreadable_.clear();
  track_.clear();
  first_sectors_.clear();
}

u16 Medium::fail(MediumFault::Kind kind, std::uint64_t sector) {
  fault_ = {kind, sector, fault_.detail};
  return kind == MediumFault::Kind::no_diskette ? dos_error_not_ready
                                                : dos_error_read_fault;
}

u16 Medium::open() {
  close();
  fault_ = {};
  struct stat st {};
  // Only a file or a device is opened: a FIFO would block the open.
  if (::stat(path_.c_str(), &st) != 0)
    fault_.detail = std::strerror(errno);
  else if (!S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode))
    fault_.detail = "not an image file or a block device";
  if (!fault_.detail.empty())
    return fail(MediumFault::Kind::no_diskette);
  fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0 || ::fstat(fd_, &status_) != 0) {
    fault_.detail = std::strerror(errno);
    close();
    return fail(MediumFault::Kind::no_diskette);
  }
  size_ = size_of(fd_, status_);
  if (!is_device())
    if (u16 error = open_decoded())
      return error;
  // An empty device is a drive without a diskette (or a loop device
  // without a file).
  if (size_ == 0 && is_device()) {
    close();
    return fail(MediumFault::Kind::no_diskette);
  }
  disk_sequence_ = is_device() ? disk_sequence_of(fd_) : 0;
  first_sectors_.resize(std::min<std::uint64_t>(size_, first_sectors_size));
  int error = read_retried(0, first_sectors_.data(), first_sectors_.size());
  if (error != 0) {
    std::uint64_t sector = 0;
    if (recorded_unreadable(0, first_sectors_.size())) {
      fault_.detail = recorded_error;
      sector = unreadable_.front() * unreadable_size_ / sector_size_;
    }
    close();
    return fail(error == ENOMEDIUM ? MediumFault::Kind::no_diskette
                                   : MediumFault::Kind::unreadable_sector,
                sector);
  }
  return 0;
}

// An archive image is read whole, once: what is read from then on are the
// sectors it stands for, from a file of their own.
u16 Medium::open_decoded() {
  formats::ImageFormat format = format_of_file(fd_);
  if (format == formats::ImageFormat::raw)
    return 0;
  DecodedImage image;
  std::string fault = decode_image_file_once(fd_, status_, format, &image);
  if (!fault.empty()) {
    fault_.detail = fault;
    close();
    return fail(MediumFault::Kind::not_a_volume);
  }
  ::close(fd_);
  fd_ = image.fd;
  size_ = image.size;
  decoded_ = true;
  unreadable_ = std::move(image.unreadable);
  unreadable_size_ = image.sector_size;
  return 0;
}

bool Medium::recorded_unreadable(std::uint64_t at, std::size_t n) const {
  if (unreadable_.empty() || n == 0)
    return false;
  auto first = std::lower_bound(unreadable_.begin(), unreadable_.end(),
                                at / unreadable_size_);
  return first != unreadable_.end() && *first * unreadable_size_ < at + n;
}

void Medium::set_tracks(u32 sector_size, u32 track_sectors) {
  sector_size_ = sector_size;
  track_bytes_ = sector_size * std::clamp<u32>(track_sectors, 1, 255);
  track_.clear();
}

int Medium::read_host(std::uint64_t at, u8 *into, std::size_t n) {
  if (fault_hook)
    if (int error = fault_hook(at, n))
      return error;
  if (recorded_unreadable(at, n))
    return EIO;
  while (n > 0) {
    ssize_t got = ::pread(fd_, into, n, static_cast<off_t>(at));
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      return errno;
    if (got == 0)
      return -1; // the medium ends before it said it would
    into += got;
    at += static_cast<std::uint64_t>(got);
    n -= static_cast<std::size_t>(got);
  }
  return 0;
}

int Medium::read_retried(std::uint64_t at, u8 *into, std::size_t n) {
  int error = 0;
  for (int attempt = 0; attempt < read_attempts; ++attempt)
    if ((error = read_host(at, into, n)) != EIO)
      break;
  return error;
}

u16 Medium::read(std::uint64_t at, u8 *into, std::size_t n) {
  fault_ = {};
  if (fd_ < 0)
    return fail(MediumFault::Kind::no_diskette);
  if (at > size_ || n > size_ - at)
    return fail(MediumFault::Kind::changed);
  // What the kept track holds of the front needs no read: a file that
  // starts where the last one ended reads from the next track on.
  if (!track_.empty() && at >= track_at_ && at < track_at_ + track_.size()) {
    std::size_t kept = static_cast<std::size_t>(
        std::min<std::uint64_t>(n, track_at_ + track_.size() - at));
    std::memcpy(into, track_.data() + (at - track_at_), kept);
    at += kept;
    into += kept;
    n -= kept;
  }
  if (n == 0)
    return 0;
  std::uint64_t first = at / track_bytes_ * track_bytes_;
  std::uint64_t end = std::min<std::uint64_t>(
      size_, (at + n + track_bytes_ - 1) / track_bytes_ * track_bytes_);
  span_.resize(static_cast<std::size_t>(end - first));
  int error = read_retried(first, span_.data(), span_.size());
  if (error == ENOMEDIUM || error == ENXIO || error == ENODEV)
    return fail(MediumFault::Kind::no_diskette);
  if (error < 0)
    return fail(MediumFault::Kind::changed);
  if (error != 0)
    return read_sectors_alone(at, into, n);
  std::memcpy(into, span_.data() + (at - first), n);
  std::uint64_t last = (end - 1) / track_bytes_ * track_bytes_;
  track_.assign(span_.begin() + static_cast<std::ptrdiff_t>(last - first),
                span_.end());
  track_at_ = last;
  if (span_.capacity() > kept_span)
    span_ = {};
  return 0;
}

// The tracks of a read could not be read: each sector asked for is read
// alone, so that the one that fails is named, and a sector that cannot be
// read beside the asked bytes on their track costs them nothing.
u16 Medium::read_sectors_alone(std::uint64_t at, u8 *into, std::size_t n) {
  std::vector<u8> sector(sector_size_);
  for (std::uint64_t s = at / sector_size_; s * sector_size_ < at + n; ++s) {
    std::uint64_t from = s * sector_size_;
    std::size_t length = static_cast<std::size_t>(
        std::min<std::uint64_t>(sector_size_, size_ - from));
    int error = read_retried(from, sector.data(), length);
    if (error == ENOMEDIUM || error == ENXIO || error == ENODEV)
      return fail(MediumFault::Kind::no_diskette);
    if (error < 0)
      return fail(MediumFault::Kind::changed);
    if (error != 0) {
      if (recorded_unreadable(from, length))
        fault_.detail = recorded_error;
      return fail(MediumFault::Kind::unreadable_sector, s);
    }
    std::uint64_t first = std::max(at, from);
    std::uint64_t end = std::min<std::uint64_t>(at + n, from + length);
    std::memcpy(into + (first - at), sector.data() + (first - from),
                static_cast<std::size_t>(end - first));
  }
  return 0;
}

bool Medium::first_sectors_match() {
  std::vector<u8> now(first_sectors_.size());
  return read_retried(0, now.data(), now.size()) == 0 && now == first_sectors_;
}

bool Medium::unchanged() {
  struct stat now {};
  if (fd_ < 0 || ::stat(path_.c_str(), &now) != 0 ||
      now.st_dev != status_.st_dev || now.st_ino != status_.st_ino ||
      now.st_rdev != status_.st_rdev ||
      (now.st_mode & S_IFMT) != (status_.st_mode & S_IFMT))
    return false;
  if (is_device()) {
    // The kernel looks for a change of diskette when the device is
    // opened. The new handle is opened before the old one is closed, so
    // that the kernel keeps what it has read of the medium.
    int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
      return false;
    ::close(fd_);
    fd_ = fd;
    if (size_of(fd_, status_) != size_)
      return false;
    if (disk_sequence_ != 0)
      return disk_sequence_of(fd_) == disk_sequence_;
    return first_sectors_match();
  }
  // An archive image's own file is what can change, not the sectors
  // decoded from it.
  if (decoded_)
    return static_cast<std::uint64_t>(now.st_size) ==
               static_cast<std::uint64_t>(status_.st_size) &&
           same_time(now.st_mtim, status_.st_mtim);
  if (::fstat(fd_, &now) != 0 ||
      static_cast<std::uint64_t>(now.st_size) != size_ ||
      !same_time(now.st_mtim, status_.st_mtim))
    return false;
  return first_sectors_match();
}

} // namespace sim
