#include "platform/sim/drives/drive.h"

#include <algorithm>
#include <cstdio>

namespace sim {

u16 DriveFiles::locate(const DosNames &names, bool *directory) {
  DriveEntry e;
  u16 error = look_up(names, &e);
  *directory = error == 0 && e.directory();
  return error;
}

u16 DriveFiles::write(const DosNames &, std::span<const u8>, bool) {
  return dos_error_write_protected;
}

// A kind without a host copy of its own takes the bytes in and writes them.
u16 DriveFiles::write_from_host(const DosNames &file,
                                const std::filesystem::path &source,
                                std::uint64_t size) {
  std::vector<u8> bytes;
  std::error_code ec;
  std::uint64_t on_host = std::filesystem::file_size(source, ec);
  std::FILE *in = ec ? nullptr : std::fopen(source.c_str(), "rb");
  if (!in)
    return dos_error_access_denied;
  bytes.resize(static_cast<std::size_t>(std::min(size, on_host)));
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in));
  bool failed = std::ferror(in) != 0;
  std::fclose(in);
  return failed ? dos_error_access_denied : write(file, bytes, false);
}

namespace {

// A file's bytes, read whole first.
class WholeFileReader : public FileReader {
public:
  explicit WholeFileReader(std::vector<u8> bytes) : bytes_(std::move(bytes)) {}
  u16 read(u8 *into, std::size_t n, std::size_t *got) override {
    *got = std::min(n, bytes_.size() - at_);
    std::copy_n(bytes_.data() + at_, *got, into);
    at_ += *got;
    return 0;
  }

private:
  std::vector<u8> bytes_;
  std::size_t at_ = 0;
};

} // namespace

u16 DriveFiles::open_reader(const DosNames &file,
                            std::unique_ptr<FileReader> *reader) {
  std::vector<u8> bytes;
  if (u16 error = read(file, &bytes))
    return error;
  *reader = std::make_unique<WholeFileReader>(std::move(bytes));
  return 0;
}

u16 DriveFiles::write_from_reader(const DosNames &file, FileReader &reader,
                                  std::uint64_t size) {
  std::vector<u8> bytes;
  u8 block[4096];
  for (std::size_t got = 1; got != 0 && bytes.size() < size;) {
    if (u16 error = reader.read(block, sizeof block, &got))
      return error;
    bytes.insert(bytes.end(), block, block + got);
  }
  bytes.resize(
      static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), size)));
  return write(file, bytes, false);
}

u16 DriveFiles::remove(const DosNames &) { return dos_error_write_protected; }

u16 DriveFiles::set_stamp(const DosNames &, u16, u16) {
  return dos_error_write_protected;
}

bool DriveFiles::host_file(const DosNames &, std::filesystem::path *) {
  return false;
}

std::filesystem::path Drive::folder() const {
  return files ? files->host_folder() : std::filesystem::path();
}

} // namespace sim
