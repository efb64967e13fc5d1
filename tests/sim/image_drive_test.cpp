// A diskette image as a drive of the simulated PC: the program's file
// services and the interpreter's COPY read it as they read a folder, every
// write is refused as on a write-protected disk and leaves the image's
// bytes as they were, and a damaged file fails alone.
#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/sim/dos/copy_handles.h"
#include "platform/sim/drives/fat_image.h"
#include "platform/sim/drives/image_drive.h"
#include "platform/sim/rules/dos_time.h"
#include "platform/sim/run/run.h"
#include "platform/sim/shell/interpreter.h"
#include "support/command_tail.h"
#include "support/disk_image.h"

namespace {

namespace fs = std::filesystem;
using disk_image::Step;

std::string pattern(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i)
    s[i] = static_cast<char>((i * 13 + i / 1024) & 0xFF);
  return s;
}

// B: a 720 KB diskette with a label, a subdirectory, a long name, a
// deleted file and a fragmented one; D: an empty folder.
struct ImageDrive : ::testing::Test {
  fs::path dir = fs::temp_directory_path() /
                 ("sim-image-drive-" + std::to_string(::getpid()));
  fs::path image_file = dir / "disk1.img";
  std::string image_bytes;
  sim::Machine m;

  void SetUp() override {
    fs::create_directories(dir / "d");
    disk_image::build(image_file, "720", "BACKUP 1",
                      {{Step::file, "README.TXT", "read me\r\n"},
                       {Step::file, "GAP.BIN", pattern(3000)},
                       {Step::file, "NOTES.TXT", "notes"},
                       {Step::erase, "GAP.BIN", ""},
                       {Step::file, "BIG.DAT", pattern(9000)},
                       {Step::directory, "SUB", ""},
                       {Step::file, "SUB/X.TXT", "below"},
                       {Step::file, "Long file name.txt", "long"}});
    image_bytes = disk_image::bytes_of(image_file);
    mount(image_file);
    m.drives['D'] = dir / "d";
    m.stdout_.kind = sim::Stream::file; // COPY's messages land in bytes
  }
  void TearDown() override { fs::remove_all(dir); }

  void mount(const fs::path &file) {
    m.drives['B'] = sim::Drive(std::make_shared<sim::ImageDrive>(file));
  }
  std::string copy(const std::string &command) {
    m.stdout_.bytes.clear();
    sim::Attached attached(m); // COPY's handles are DOS's
    sim::run_interpreter(m, test::tail_of("/C " + command));
    return {m.stdout_.bytes.begin(), m.stdout_.bytes.end()};
  }
  std::map<std::string, std::string> destination() const {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry &e : fs::directory_iterator(dir / "d"))
      files[e.path().filename().string()] = disk_image::bytes_of(e.path());
    return files;
  }
};

// What the program's open and read give, whole: the file's bytes, or the
// DOS error of the open.
std::string read_through_dos(const char *path, u16 *error) {
  u16 handle = 0;
  *error = dos_open(path, 0x40, &handle);
  std::string bytes;
  if (*error)
    return bytes;
  u8 buffer[700];
  for (u16 count = 1; count > 0;) {
    *error = dos_read(handle, buffer, sizeof buffer, &count);
    if (*error)
      break;
    bytes.append(reinterpret_cast<const char *>(buffer), count);
  }
  dos_close(handle);
  return bytes;
}

TEST_F(ImageDrive, TheProgramReadsItAsAFolder) {
  struct Row {
    const char *path;
    u16 error;
    std::string bytes;
  };
  const Row rows[] = {
      {"B:\\README.TXT", 0, "read me\r\n"},
      {"b:\\readme.txt", 0, "read me\r\n"},
      {"B:\\BIG.DAT", 0, pattern(9000)}, // fragmented: 3 clusters, then 6
      {"B:\\SUB\\X.TXT", 0, "below"},
      {"B:X.TXT", 0, "below"}, // from B:'s current directory, SUB
      {"B:..\\NOTES.TXT", 0, "notes"},
      {"B:\\LONGFI~1.TXT", 0, "long"},
      {"B:\\GAP.BIN", 2, ""},      // deleted
      {"B:\\BACKUP 1", 2, ""},     // the label is no file
      {"B:\\NOSUB\\X.TXT", 3, ""}, // no such directory
      {"B:\\SUB", 5, ""},          // a directory
  };
  m.current_dir[1] = "SUB";
  sim::Attached attached(m);
  for (const Row &r : rows) {
    u16 error = 0;
    std::string bytes = read_through_dos(r.path, &error);
    EXPECT_EQ(error, r.error) << r.path;
    EXPECT_TRUE(bytes == r.bytes) << r.path << ": " << bytes.size() << " bytes";
  }
  u16 handle = 0, info = 0;
  ASSERT_EQ(dos_open("B:\\README.TXT", 0x40, &handle), 0);
  EXPECT_EQ(dos_get_device_info(handle, &info), 0);
  EXPECT_EQ(info, 1); // a file on drive B:
  dos_close(handle);
  char cwd[64];
  EXPECT_EQ(dos_current_directory(2, cwd), 0);
  EXPECT_STREQ(cwd, "SUB");
}

TEST_F(ImageDrive, CopyFindsAndCopiesItsFiles) {
  EXPECT_EQ(copy("COPY B:*.TXT D:\\"),
            " LONGFI~1.TXT\r\n NOTES.TXT\r\n README.TXT\r\n"
            "   3 File(s) copied.\r\n");
  EXPECT_EQ(copy("Copy B:BIG.DAT D:\\ /V > NUL"), "");
  EXPECT_EQ(copy("COPY B:SUB D:\\"), " X.TXT\r\n   1 File(s) copied.\r\n");
  EXPECT_EQ(copy("COPY B:GAP.BIN D:\\"), "File B:GAP.BIN not found.\r\n");
  EXPECT_EQ(destination(),
            (std::map<std::string, std::string>{{"BIG.DAT", pattern(9000)},
                                                {"LONGFI~1.TXT", "long"},
                                                {"NOTES.TXT", "notes"},
                                                {"README.TXT", "read me\r\n"},
                                                {"X.TXT", "below"}}));
}

// A copy from the diskette gets the time of the file's directory entry:
// NOTES.TXT's is made 31 May 1994, 6:22:10 in the image's bytes.
TEST_F(ImageDrive, ACopyKeepsTheEntrysTime) {
  std::string b = image_bytes;
  std::size_t slot = b.find("NOTES   TXT");
  ASSERT_NE(slot, std::string::npos);
  const char stamp[] = {'\xC5', '\x32', '\xBF', '\x1C'}; // time, date
  b.replace(slot + 22, 4, stamp, 4);
  fs::path dated = dir / "dated.img";
  disk_image::write_bytes(dated, b);
  mount(dated);
  copy("COPY B:NOTES.TXT D:\\");
  struct stat st {};
  ASSERT_EQ(::stat((dir / "d" / "NOTES.TXT").c_str(), &st), 0);
  sim::DosStamp copied = sim::dos_stamp_of(st.st_mtime);
  EXPECT_EQ(copied.date, 0x1CBF);
  EXPECT_EQ(copied.time, 0x32C5);
}

// The answer of one open, as the table below compares it.
std::string open_answer(const char *path, u8 mode) {
  u16 handle = 0;
  u16 error = dos_open(path, mode, &handle);
  if (!error)
    dos_close(handle);
  return "error " + std::to_string(error);
}

// Each way the simulated PC writes a disk, aimed at the image: refused as
// a write-protected disk refuses it, and the image file left byte for byte
// (and in its time stamp) as it was. D:, a folder, shows the same opens
// answer as they do for any file the program reads.
TEST_F(ImageDrive, EveryWriteIsRefusedAndTheImageStaysAsItWas) {
  std::ofstream(dir / "d" / "NEW.TXT") << "new";
  auto path = [this](const char *p) {
    sim::DosPath d;
    EXPECT_EQ(sim::resolve_path(m, p, &d), 0) << p;
    return d;
  };
  auto error = [](u16 e) { return "error " + std::to_string(e); };
  const u8 some[] = {'x'};
  struct Row {
    const char *what;
    std::function<std::string()> write;
    std::string answer;
  };
  const Row rows[] = {
      {"open to write", [] { return open_answer("B:\\README.TXT", 0x01); },
       "error 19"},
      {"open to read and write",
       [] { return open_answer("B:\\SUB\\X.TXT", 0x42); }, "error 19"},
      {"open to write, no such file",
       [] { return open_answer("B:\\NONE.TXT", 0x01); }, "error 2"},
      {"open to read", [] { return open_answer("B:\\README.TXT", 0x40); },
       "error 0"},
      {"open a folder's file to write",
       [] { return open_answer("D:\\NEW.TXT", 0x02); }, "error 5"},
      {"create",
       [&] {
         return error(sim::write_file(m, path("B:\\NEW.TXT"), some, false));
       },
       "error 19"},
      {"replace",
       [&] {
         return error(sim::write_file(m, path("B:\\NOTES.TXT"), some, false));
       },
       "error 19"},
      {"append",
       [&] {
         return error(sim::write_file(m, path("B:\\README.TXT"), some, true));
       },
       "error 19"},
      {"copy from a folder",
       [&] {
         return error(sim::write_copy(m, path("B:\\SUB\\NEW.TXT"),
                                      {dir / "d" / "NEW.TXT", {}, 3}, {}));
       },
       "error 19"},
      {"copy within the image",
       [&] {
         std::unique_ptr<sim::FileReader> notes;
         EXPECT_EQ(sim::open_file_reader(m, path("B:\\NOTES.TXT"), &notes), 0);
         return error(sim::write_copy(m, path("B:\\README.TXT"),
                                      {{}, std::move(notes), 5}, {}));
       },
       "error 19"},
      {"COPY's create",
       [&] {
         u16 handle = 0;
         return error(sim::create_target(m, path("B:\\NEW.TXT"), &handle));
       },
       "error 19"},
      {"delete",
       [&] { return error(sim::remove_file(m, path("B:\\NOTES.TXT"))); },
       "error 19"},
      {"COPY onto it", [&] { return copy("COPY D:NEW.TXT B:\\"); },
       "Copy failure : B:\\.\r\n   0 File(s) copied.\r\n"},
      {"COPY's output sent to it",
       [&] { return copy("COPY D:NEW.TXT D:\\OTHER.TXT > B:\\OUT.TXT"); }, ""},
  };
  struct stat before {};
  ASSERT_EQ(::stat(image_file.c_str(), &before), 0);
  sim::Attached attached(m);
  for (const Row &r : rows) {
    EXPECT_EQ(r.write(), r.answer) << r.what;
    EXPECT_TRUE(disk_image::bytes_of(image_file) == image_bytes) << r.what;
  }
  struct stat after {};
  ASSERT_EQ(::stat(image_file.c_str(), &after), 0);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_TRUE(fs::exists(dir / "d" / "OTHER.TXT")); // the COPY itself ran
}

// The image file cut short after the drive read it: another medium, and
// no whole volume, so every file of it fails with a read fault, even one
// whose bytes all lie before the cut, and even a name it never held.
TEST_F(ImageDrive, AnImageFileThatShrinksFailsEveryFile) {
  for (std::size_t cut :
       {std::size_t{0}, image_bytes.size() / 2, image_bytes.size() - 1}) {
    for (const char *path :
         {"B:\\README.TXT", "B:\\SUB\\X.TXT", "B:\\GAP.BIN"}) {
      disk_image::write_bytes(image_file, image_bytes);
      mount(image_file);
      sim::Attached attached(m);
      u16 error = 0;
      EXPECT_EQ(read_through_dos("B:\\NOTES.TXT", &error), "notes");
      fs::resize_file(image_file, cut);
      std::string bytes = read_through_dos(path, &error);
      EXPECT_EQ(error, sim::dos_error_read_fault) << path << " cut at " << cut;
      EXPECT_EQ(bytes, "") << path << " cut at " << cut;
    }
  }
}

// A handle is read a block at a time, as the program asks. Once another
// diskette is read, what is left of a file opened on the first fails with
// a read fault, never with the bytes of the other; what was read before
// stands, and the end of a file read whole needs no diskette.
TEST_F(ImageDrive, AnOpenFileDoesNotReadTheNextDiskette) {
  fs::path other = dir / "disk2.img";
  disk_image::build(other, "720", "BACKUP 2",
                    {{Step::file, "BIG.DAT", std::string(9000, 'x')}});
  sim::Attached attached(m);
  u16 whole = 0, part = 0, count = 0;
  u8 buffer[9000];
  ASSERT_EQ(dos_open("B:\\NOTES.TXT", 0x40, &whole), 0);
  ASSERT_EQ(dos_read(whole, buffer, sizeof buffer, &count), 0);
  EXPECT_EQ(count, 5);
  ASSERT_EQ(dos_open("B:\\BIG.DAT", 0x40, &part), 0);
  ASSERT_EQ(dos_read(part, buffer, 1000, &count), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(buffer), count),
            pattern(9000).substr(0, 1000));
  fs::copy_file(other, image_file, fs::copy_options::overwrite_existing);
  sim::DriveEntry entry; // the drive reads the other diskette
  EXPECT_EQ(sim::look_up(m, {'B', {"BIG.DAT"}}, &entry), 0);
  EXPECT_EQ(dos_read(part, buffer, 1000, &count), sim::dos_error_read_fault);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(dos_read(whole, buffer, sizeof buffer, &count), 0);
  EXPECT_EQ(count, 0);
  dos_close(whole);
  dos_close(part);
}

// BIG.DAT's FAT entry for its last cluster of the first run made to point
// at itself: that file cannot be read, the others copy as before. The
// drive finds the damage when the file is opened, and a source that does
// not open is the one COPY's message names.
TEST_F(ImageDrive, ADamagedFileFailsAlone) {
  sim::FatImage good;
  ASSERT_EQ(sim::open_fat_image(image_file, &good), "");
  sim::FatEntry big;
  ASSERT_EQ(sim::find_fat_entry(good, {"BIG.DAT"}, &big), 0);
  std::vector<u32> chain;
  ASSERT_TRUE(sim::fat_chain_of(good, big.start_cluster, &chain));
  ASSERT_GT(chain.size(), 1u);
  // A FAT12 entry n lies at byte n * 3 / 2 of each FAT, in the low 12 bits
  // for an even n and the high 12 bits for an odd one.
  std::string b = image_bytes;
  u32 n = chain[0];
  for (u32 copy = 0; copy < good.geometry.fat_count; ++copy) {
    std::size_t at =
        (good.geometry.reserved_sectors + copy * good.geometry.fat_sectors) *
            good.geometry.sector_size +
        n * 3 / 2;
    unsigned pair = static_cast<unsigned>(static_cast<u8>(b[at]) |
                                          static_cast<u8>(b[at + 1]) << 8);
    pair = n % 2 ? (pair & 0x000F) | n << 4 : (pair & 0xF000) | n;
    b[at] = static_cast<char>(pair & 0xFF);
    b[at + 1] = static_cast<char>(pair >> 8);
  }
  fs::path damaged = dir / "damaged.img";
  disk_image::write_bytes(damaged, b);
  mount(damaged);
  EXPECT_EQ(copy("COPY B:*.* D:\\"),
            "Copy failure : B:*.*.\r\n LONGFI~1.TXT\r\n NOTES.TXT\r\n"
            " README.TXT\r\n   3 File(s) copied.\r\n");
  EXPECT_EQ(destination(), (std::map<std::string, std::string>{
                               {"LONGFI~1.TXT", "long"},
                               {"NOTES.TXT", "notes"},
                               {"README.TXT", "read me\r\n"}}));
  sim::Attached attached(m);
  u16 error = 0;
  read_through_dos("B:\\BIG.DAT", &error);
  EXPECT_EQ(error, sim::dos_error_read_fault);
}

} // namespace
