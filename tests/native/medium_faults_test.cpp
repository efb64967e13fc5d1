// A diskette that fails while the walk reads it: sectors that cannot be
// read (tried four times, then that file only fails), a drive without a
// diskette, a diskette changed between two files and one changed while a
// file is read. The walk goes on, no file of mixed bytes is left, and the
// line on standard error for each entry not restored names the cause.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>

#include "native/reports/not_restored.h"
#include "platform/sim/drives/image_drive.h"
#include "platform/sim/run/run.h"
#include "platform/sim/shell/interpreter.h"
#include "support/disk_image.h"
#include "support/quildo_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using disk_image::Step;

const std::string one(3000, '1'), same(5000, 's'), three(700, '3');
const std::string other_same(9000, 'S');

// What a row's hook may do when a read of the medium comes: fail it, or
// put the second diskette in the drive first.
struct Context {
  fs::path image, second;
  std::uint64_t same_at = 0; // the byte where SAME.TXT's data starts
  int reads_of_same = 0;
};

bool covers(std::uint64_t at, std::size_t n, std::uint64_t byte) {
  return byte >= at && byte < at + n;
}

void second_diskette_in(const Context &c) {
  disk_image::write_bytes(c.image, disk_image::bytes_of(c.second));
}

struct Row {
  const char *case_;
  // Called before each read of the medium; an errno to fail it with.
  int (*hook)(Context &c, std::uint64_t at, std::size_t n);
  // Called at the start of COPY for the n-th entry (from 1).
  void (*at_copy)(const Context &c, int entry);
  std::map<std::string, std::string> restored;
  std::vector<std::string> stderr_lines;
  u8 exit_code;
};

const Row rows[] = {
    {"a sector that reads at the fourth try",
     [](Context &c, std::uint64_t at, std::size_t n) {
       return covers(at, n, c.same_at) && ++c.reads_of_same <= 3 ? EIO : 0;
     },
     nullptr,
     {{"ONE.TXT", one}, {"SAME.TXT", same}, {"THREE.TXT", three}},
     {},
     0},
    {"a sector that never reads fails its file alone",
     [](Context &c, std::uint64_t at, std::size_t n) {
       return covers(at, n, c.same_at) ? EIO : 0;
     },
     nullptr,
     {{"ONE.TXT", one}, {"THREE.TXT", three}},
     {"quildo: not restored: B:SAME.TXT: B:\\SAME.TXT: unreadable sector 18 of "
      "B:",
      "quildo: 1 entry not restored"},
     3},
    {"no diskette in the drive",
     [](Context &, std::uint64_t, std::size_t) { return ENOMEDIUM; },
     nullptr,
     {},
     {"quildo: not restored: B:ONE.TXT: B:\\ONE.TXT: no diskette in B:",
      "quildo: not restored: B:SAME.TXT: B:\\SAME.TXT: no diskette in B:",
      "quildo: not restored: B:THREE.TXT: B:\\THREE.TXT: no diskette in B:",
      "quildo: 3 entries not restored"},
     3},
    {"a diskette changed between two files: each read from its own",
     nullptr,
     [](const Context &c, int entry) {
       if (entry == 2)
         second_diskette_in(c);
     },
     {{"ONE.TXT", one}, {"SAME.TXT", other_same}},
     {"quildo: not restored: B:THREE.TXT: missing on the source",
      "quildo: 1 entry not restored"},
     3},
    {"a diskette changed while a file is read",
     [](Context &c, std::uint64_t at, std::size_t n) {
       if (covers(at, n, c.same_at) && ++c.reads_of_same == 1)
         second_diskette_in(c);
       return 0;
     },
     nullptr,
     {{"ONE.TXT", one}},
     {"quildo: not restored: B:SAME.TXT: B:\\SAME.TXT: the diskette in B: "
      "changed while it was read",
      "quildo: not restored: B:THREE.TXT: missing on the source",
      "quildo: 2 entries not restored"},
     3},
};

std::map<std::string, std::string> files_in(const fs::path &dir) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry &e : fs::directory_iterator(dir))
    files[e.path().filename().string()] = disk_image::bytes_of(e.path());
  return files;
}

std::vector<std::string> report_of(const sim::Machine &m) {
  std::FILE *f = std::tmpfile();
  native::report_not_restored(m, f, true);
  std::rewind(f);
  std::vector<std::string> lines;
  char line[400];
  while (std::fgets(line, sizeof line, f)) {
    lines.emplace_back(line);
    lines.back().pop_back();
  }
  std::fclose(f);
  return lines;
}

// The row whose hooks the machine's calls reach.
const Row *current;
Context context;
int copies;

TEST(MediumFaults, TheWalkGoesOnAndEachCauseIsNamed) {
  test::TempDir dir("medium-faults");
  dir.write("c/QUILDO.CFG", "DISK1.LST\r\n");
  dir.write("c/DISK1.LST", "one\r\nONE.TXT\r\nSAME.TXT\r\nTHREE.TXT\r\n");
  fs::path first = dir.path / "first.img";
  disk_image::build(first, "360", "",
                    {{Step::file, "ONE.TXT", one},
                     {Step::file, "SAME.TXT", same},
                     {Step::file, "THREE.TXT", three}});
  context.second = dir.path / "second.img";
  disk_image::build(context.second, "360", "",
                    {{Step::file, "SAME.TXT", other_same}});
  sim::FatImage image;
  ASSERT_EQ(sim::open_fat_image(first, &image), "");
  sim::FatEntry entry;
  ASSERT_EQ(sim::find_fat_entry(image, {"SAME.TXT"}, &entry), 0);
  const sim::FatGeometry &g = image.geometry;
  // The first sector of SAME.TXT. The line on standard error says 18: the
  // data area of a 360 KB diskette starts at sector 12 (a boot sector, two
  // FATs of two sectors, seven of the root), and ONE.TXT before it takes
  // three clusters of two sectors.
  context.same_at =
      (g.data_sector + (entry.start_cluster - 2) * g.cluster_sectors) *
      g.sector_size;
  for (const Row &r : rows) {
    SCOPED_TRACE(r.case_);
    current = &r;
    context.image = dir.path / "b.img";
    context.reads_of_same = 0;
    copies = 0;
    fs::copy_file(first, context.image, fs::copy_options::overwrite_existing);
    fs::remove_all(dir.path / "d");
    fs::create_directories(dir.path / "d");
    auto drive = std::make_shared<sim::ImageDrive>(context.image);
    if (r.hook)
      drive->medium().fault_hook = [](std::uint64_t at, std::size_t n) {
        return current->hook(context, at, n);
      };
    sim::Machine m;
    m.drives['B'] = sim::Drive(drive);
    m.drives['C'] = dir.path / "c";
    m.drives['D'] = dir.path / "d";
    m.tail = " B: D:\\";
    m.keys = {0x1C0D};
    m.interpreter = [](const std::string &path, const std::vector<u8> &tail,
                       sim::Machine &machine) -> u16 {
      if (current->at_copy)
        current->at_copy(context, ++copies);
      return sim::start_program(machine, path, tail);
    };
    sim::run(m, quildo_program);
    EXPECT_EQ(m.exit_code, r.exit_code);
    EXPECT_EQ(files_in(dir.path / "d"), r.restored);
    EXPECT_EQ(report_of(m), r.stderr_lines);
  }
}

} // namespace
