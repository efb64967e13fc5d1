// CopyQM images and compressed containers, made by the tools a user has
// (dsktrans of libdsk, zip, gzip, xz, 7z) from a 1.44 MB FAT diskette that
// mkfs.fat and mcopy made, read as the medium reads them: each gives back
// the raw image byte for byte. Hostile ones (counts and sizes a header
// claims, a cut body, bombs, a claim past 2 GB) are refused with a phrase
// that says why, and no input makes the reading hold more than a few
// megabytes of memory or write more than the volume to disk.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/sim/drives/formats/container.h"
#include "platform/sim/drives/formats/image_format.h"
#include "support/disk_image.h"

namespace {

namespace fs = std::filesystem;
using namespace sim::formats;

using Patch = void (*)(std::string &file, const std::string &raw);

struct Case {
  const char *name;
  // A shell command run in the fixture folder, which makes "in" from the
  // diskette disk.img (and README.TXT).
  const char *make;
  Patch patch;                  // then applied to in's bytes, when given
  const char *refusal;          // "": in reads as raw; else in the phrase
  const char *raw = "disk.img"; // the raw image in reads as
};

// CopyQM's header fields the cases change, and its checksum byte, which
// makes the sum of the 133 header bytes zero.
constexpr std::size_t header_size = 133;

void put16(std::string &b, std::size_t at, unsigned v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}

void reseal(std::string &b) {
  unsigned sum = 0;
  for (std::size_t i = 0; i + 1 < header_size; ++i)
    sum += static_cast<u8>(b[i]);
  b[header_size - 1] = static_cast<char>((256 - sum % 256) % 256);
}

// The first cylinders of raw as runs of bytes as they are, each as long as a
// run can be: another encoding than dsktrans's, which repeats bytes too.
std::string literal_body(const std::string &raw, std::size_t bytes) {
  std::string body;
  for (std::size_t at = 0; at < bytes; at += 32767) {
    std::size_t n = std::min<std::size_t>(32767, bytes - at);
    std::string count(2, '\0');
    put16(count, 0, static_cast<unsigned>(n));
    body += count + raw.substr(at, n);
  }
  return body;
}

constexpr std::size_t cylinder_bytes = 2 * 18 * 512;

const Case cases[] = {
    // The formats, each as the tool makes it.
    {"copyqm", "dsktrans -itype raw -otype qm disk.img in", nullptr, ""},
    {"copyqm_with_comment", "dsktrans -itype raw -otype qm disk.img in",
     [](std::string &b, const std::string &) {
       std::string comment = "Backup set 1 of 2\r\n\x1A";
       b.insert(header_size, comment);
       put16(b, 0x6F, static_cast<unsigned>(comment.size()));
       reseal(b);
     },
     ""},
    // Only the cylinders the volume uses are held: the rest reads as the
    // zeros that mkfs.fat left there.
    {"copyqm_of_the_used_cylinders",
     "dsktrans -itype raw -otype qm disk.img in",
     [](std::string &b, const std::string &raw) {
       b = b.substr(0, header_size) + literal_body(raw, 20 * cylinder_bytes);
       b[0x5A] = 20;
       reseal(b);
     },
     ""},
    {"zip", "zip -q in.zip disk.img && mv in.zip in", nullptr, ""},
    {"imz", "cp disk.img DISK1.IMA && zip -q in.imz DISK1.IMA && mv in.imz in",
     nullptr, ""},
    {"gzip", "gzip -c disk.img >in", nullptr, ""},
    {"xz", "xz -c disk.img >in", nullptr, ""},
    {"7z", "7z a -bd in.7z disk.img && mv in.7z in", nullptr, ""},
    {"zip_of_a_copyqm",
     "dsktrans -itype raw -otype qm disk.img DISK1.CQM && zip -q in.zip "
     "DISK1.CQM && mv in.zip in",
     nullptr, ""},
    {"zip_with_a_folder_and_a_readme_first",
     "mkdir -p docs && cp README.TXT docs/ && zip -q -r in.zip docs README.TXT "
     "disk.img && mv in.zip in",
     nullptr, ""},
    {"7z_with_a_readme", "7z a -bd in.7z README.TXT disk.img && mv in.7z in",
     nullptr, ""},
    // A DOS 1 diskette has no parameter block: its FAT's media byte says
    // which it is.
    {"gzip_of_a_dos1_diskette",
     "mformat -C -i dos1.img -f 160 :: && "
     "dd if=/dev/zero of=dos1.img bs=62 count=1 conv=notrunc && "
     "gzip -c dos1.img >in",
     nullptr, "", "dos1.img"},

    // Hostile CopyQM headers and bodies.
    {"copyqm_header_cut", "dsktrans -itype raw -otype qm disk.img in",
     [](std::string &b, const std::string &) { b.resize(100); },
     "the CopyQM header is cut short"},
    {"copyqm_checksum_wrong", "dsktrans -itype raw -otype qm disk.img in",
     [](std::string &b, const std::string &) { b[0x20] ^= 1; },
     "the CopyQM header's checksum is wrong"},
    {"copyqm_huge_geometry", "dsktrans -itype raw -otype qm disk.img in",
     [](std::string &b, const std::string &) {
       put16(b, 0x03, 8192);
       put16(b, 0x10, 255);
       b[0x5B] = static_cast<char>(255);
       reseal(b);
     },
     "claims 1065369600 bytes of sectors, more than 64 MB"},
    {"copyqm_no_sectors_a_track", "dsktrans -itype raw -otype qm disk.img in",
     [](std::string &b, const std::string &) {
       put16(b, 0x10, 0);
       reseal(b);
     },
     "gives 0 sectors a track"},
    {"copyqm_sector_size_not_a_power_of_two",
     "dsktrans -itype raw -otype qm disk.img in",
     [](std::string &b, const std::string &) {
       put16(b, 0x03, 600);
       reseal(b);
     },
     "gives a sector size of 600"},
    {"copyqm_comment_past_the_end", "dsktrans -itype raw -otype qm disk.img in",
     [](std::string &b, const std::string &) {
       b.resize(2000);
       put16(b, 0x6F, 4000);
       reseal(b);
     },
     "the CopyQM comment runs past the file's end"},
    {"copyqm_body_cut", "dsktrans -itype raw -otype qm disk.img in",
     [](std::string &b, const std::string &) { b.resize(b.size() / 2); },
     "the CopyQM image ends inside cylinder"},
    {"copyqm_body_cut_after_its_used_cylinders_claim",
     "dsktrans -itype raw -otype qm disk.img in",
     [](std::string &b, const std::string &raw) {
       b = b.substr(0, header_size) + literal_body(raw, 10 * cylinder_bytes);
       b[0x5A] = 11;
       reseal(b);
     },
     "the CopyQM image ends inside cylinder 10"},
    {"copyqm_literal_count_past_the_file",
     "dsktrans -itype raw -otype qm disk.img in",
     [](std::string &b, const std::string &raw) {
       b = b.substr(0, header_size) + literal_body(raw, 3 * cylinder_bytes) +
           "\xFF\x7F" + "abc";
       b[0x5A] = 0;
       reseal(b);
     },
     "the CopyQM image ends inside cylinder 3"},
    {"copyqm_run_past_the_last_cylinder",
     "dsktrans -itype raw -otype qm disk.img in",
     [](std::string &b, const std::string &) {
       b += std::string("\x00\x80", 2) + "x"; // 32768 more bytes
     },
     "the CopyQM image holds more than its 80 cylinders"},

    // Hostile containers. A bomb: a boot sector that claims 1.44 MB, then
    // 128 MB of zeros that pack to some hundred kilobytes.
    {"zip_bomb",
     "(head -c 512 disk.img; head -c 128M /dev/zero) | zip -q in.zip - && mv "
     "in.zip in",
     nullptr, "- holds more than the 1474560 bytes its boot sector claims"},
    {"gzip_bomb",
     "(head -c 512 disk.img; head -c 128M /dev/zero) | gzip -1 >in", nullptr,
     "the packed image holds more than the 1474560 bytes its boot sector "
     "claims"},
    // 8,388,608 sectors of 512 bytes: 4 GB.
    {"claim_past_2_gb",
     "cp disk.img big.img && printf '\\000\\000' | "
     "dd of=big.img bs=1 seek=19 conv=notrunc && printf '\\000\\000\\200\\000' "
     "| dd of=big.img bs=1 seek=32 conv=notrunc && gzip -c big.img >in",
     nullptr,
     "the packed image's boot sector claims 4294967296 bytes, more than 2 "
     "GB"},
    {"no_image_in_the_zip", "zip -q in.zip README.TXT && mv in.zip in", nullptr,
     "the container holds no diskette image"},
    {"zip_in_a_zip",
     "zip -q inner.zip disk.img && zip -q in.zip inner.zip && mv in.zip in",
     nullptr, "the container holds no diskette image"},
    {"zip_cut",
     "zip -q whole.zip disk.img && "
     "head -c $(($(stat -c %s whole.zip) / 2)) whole.zip >in",
     nullptr, "disk.img cannot be read from the container"},
};

struct Fixture {
  fs::path dir = fs::temp_directory_path() /
                 ("archive-image-" + std::to_string(::getpid()));
  Fixture() {
    fs::create_directories(dir);
    std::vector<disk_image::Step> files = {
        {disk_image::Step::file, "README.TXT", "The first diskette.\r\n"},
        {disk_image::Step::directory, "SUB", ""},
    };
    for (int i = 0; i < 12; ++i) {
      std::string content(3000u * static_cast<unsigned>(i) + 100, '\0');
      for (std::size_t j = 0; j < content.size(); ++j)
        content[j] = static_cast<char>(
            (j * (static_cast<std::size_t>(i) + 3) + j / 700) & 0xFF);
      files.push_back({disk_image::Step::file,
                       (i % 2 ? "SUB/F" : "F") + std::to_string(i) + ".BIN",
                       content});
    }
    fs::path image = dir / "disk.img";
    disk_image::run("mkfs.fat -C -n BACKUP1 " + image.string() + " 1440");
    for (const disk_image::Step &s : files) {
      if (s.kind == disk_image::Step::directory) {
        disk_image::run("mmd -i " + image.string() + " ::" + s.name);
        continue;
      }
      disk_image::write_bytes(dir / "part", s.content);
      disk_image::run("mcopy -i " + image.string() + " " +
                      (dir / "part").string() + " ::" + s.name);
    }
    disk_image::write_bytes(dir / "README.TXT",
                            "These are the diskettes of a backup.\n");
  }
  ~Fixture() { fs::remove_all(dir); }
};

// The kilobytes of the process's resident set, now and at its peak since the
// peak was last reset.
long status_kb(const char *field) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(field, 0) == 0)
      return std::atol(line.c_str() + std::string(field).size());
  return -1;
}

bool reset_peak() {
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
  out.flush();
  return static_cast<bool>(out);
}

struct Outcome {
  std::string fault;
  std::string bytes;
  off_t written = 0; // what went to the temporary file
};

// in as the medium reads it: a container's member taken out to an unnamed
// file, then any format other than raw decoded.
Outcome read_image(const fs::path &dir, const fs::path &in) {
  Outcome o;
  std::string file = disk_image::bytes_of(in);
  std::span<const u8> bytes(reinterpret_cast<const u8 *>(file.data()),
                            file.size());
  ImageFormat format =
      format_of(bytes.first(std::min<std::size_t>(8, file.size())));
  if (format == ImageFormat::container) {
    int from = ::open(in.c_str(), O_RDONLY | O_CLOEXEC);
    int to = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    EXPECT_GE(from, 0);
    EXPECT_GE(to, 0);
    // Where the caller left its offset does not matter.
    ::lseek(from, 0, SEEK_END);
    ContainerMember member;
    o.fault = extract_container_member(from, to, &member);
    struct stat st {};
    ::fstat(to, &st);
    o.written = st.st_size;
    if (o.fault.empty()) {
      EXPECT_EQ(static_cast<std::uint64_t>(st.st_size), member.size);
      file.assign(static_cast<std::size_t>(st.st_size), '\0');
      EXPECT_EQ(::pread(to, file.data(), file.size(), 0), st.st_size);
      bytes = {reinterpret_cast<const u8 *>(file.data()), file.size()};
      format = member.format;
    }
    ::close(from);
    ::close(to);
    if (!o.fault.empty())
      return o;
  }
  if (format == ImageFormat::raw) {
    o.bytes = file;
    return o;
  }
  SectorImage image;
  o.fault = decode_image(format, bytes, &image);
  EXPECT_TRUE(image.unreadable.empty());
  o.bytes.assign(image.bytes.begin(), image.bytes.end());
  return o;
}

void PrintTo(const Case &c, std::ostream *out) { *out << c.name; }

struct ArchiveImage : ::testing::TestWithParam<Case> {};

TEST_P(ArchiveImage, ReadsAsTheRawImageOrIsRefused) {
  const Case &c = GetParam();
  Fixture f;
  disk_image::run("(cd " + f.dir.string() + " && " + c.make + ")");
  ASSERT_TRUE(fs::file_size(f.dir / "in") > 0);
  std::string raw = disk_image::bytes_of(f.dir / c.raw);
  if (c.patch) {
    std::string in = disk_image::bytes_of(f.dir / "in");
    c.patch(in, raw);
    disk_image::write_bytes(f.dir / "in", in);
  }
  long before = status_kb("VmRSS:");
  ASSERT_TRUE(reset_peak()) << "the peak of the resident set cannot be reset";
  Outcome o = read_image(f.dir, f.dir / "in");
  long grown = status_kb("VmHWM:") - before;
  if (*c.refusal == '\0') {
    EXPECT_EQ(o.fault, "");
    EXPECT_TRUE(o.bytes == raw) << o.bytes.size() << " bytes read";
  } else {
    EXPECT_NE(o.fault.find(c.refusal), std::string::npos)
        << "[" << o.fault << "]";
  }
  // Bounded whatever the input claims: the image itself, a copy for the
  // comparison and libarchive's buffers.
  EXPECT_LT(grown, 16 * 1024) << "kilobytes grown";
  EXPECT_LE(o.written, 1474560);
}

std::string case_name(const ::testing::TestParamInfo<Case> &row) {
  return row.param.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, ArchiveImage, ::testing::ValuesIn(cases),
                         case_name);

} // namespace
