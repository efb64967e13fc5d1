// Handles over a drive on a host directory: what opens, what each open
// handle says it is, and what the machine records at the end.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/sim/dos/copy_handles.h"
#include "platform/sim/machine.h"
#include "platform/sim/run/run.h"

namespace {

namespace fs = std::filesystem;

struct Drive : ::testing::Test {
  fs::path dir;
  sim::Machine m;
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("sim-dos-files-" + std::to_string(::getpid()));
    fs::create_directories(dir / "SETS");
    std::ofstream(dir / "quildo.cfg") << std::string(600, 'x');
    m.drives['C'] = dir;
    sim::attach(m);
  }
  void TearDown() override {
    sim::detach();
    fs::remove_all(dir);
  }
};

TEST_F(Drive, OpenAnswersAsDosDoes) {
  struct Row {
    const char *path;
    u16 error;
    u16 info;
  };
  constexpr Row rows[] = {
      {"C:\\QUILDO.CFG", 0, 0x0002},
      {"C:\\SETS\\NUL.LST", 0, 0x8084}, // a device in a directory
      {"C:\\NOPE\\NUL", 3, 0},          // that is there
      {"C:\\NUL", 0, 0x8084},
      {"C:\\con.txt", 0, 0x80D3},
      {"C:\\SETS", 5, 0},
      {"C:\\", 5, 0},
      {"C:\\MISSING.CFG", 2, 0},
      {"C:\\NOPE\\QUILDO.CFG", 3, 0},
      {"Q:\\QUILDO.CFG", 3, 0},
      {"Z:\\COMMAND.COM", 2, 0}, // a built-in drive holds no host files
  };
  for (const Row &r : rows) {
    u16 handle = 0, info = 0;
    EXPECT_EQ(dos_open(r.path, 0x40, &handle), r.error) << r.path;
    if (r.error)
      continue;
    EXPECT_EQ(handle, 5) << r.path;
    EXPECT_EQ(dos_get_device_info(handle, &info), 0);
    EXPECT_EQ(info, r.info) << r.path;
    EXPECT_EQ(dos_close(handle), 0);
  }
  EXPECT_EQ(dos_close(5), 6);
}

TEST_F(Drive, AnUnknownAccessCodeIsRefusedAsEachDosRefusesIt) {
  u16 handle = 0;
  EXPECT_EQ(dos_open("C:\\QUILDO.CFG", 0x43, &handle), 5);
  m.flavour = sim::Flavour::ms_dos;
  EXPECT_EQ(dos_open("C:\\QUILDO.CFG", 0x43, &handle), 12);
}

TEST_F(Drive, ADiskFileReadsInBlocksAndRefusesWrites) {
  u16 handle = 0, count = 0;
  u8 buffer[512];
  ASSERT_EQ(dos_open("C:\\QUILDO.CFG", 0x40, &handle), 0);
  EXPECT_EQ(dos_read(handle, buffer, 512, &count), 0);
  EXPECT_EQ(count, 512);
  EXPECT_EQ(dos_read(handle, buffer, 512, &count), 0);
  EXPECT_EQ(count, 88);
  EXPECT_EQ(dos_read(handle, buffer, 512, &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(dos_write(handle, buffer, 1, &count), 5);
  EXPECT_EQ(dos_open("C:\\QUILDO.CFG", 0x42, &handle), 5);
  EXPECT_EQ(dos_set_device_info(5, 0x20), 1); // not a device
}

// COPY's handles are entries of the program's own table: the lowest free
// number, read and closed by the same services. A target COPY created is
// written at its close, empty when nothing was copied into it.
TEST_F(Drive, CopysHandlesAreOfTheOneTable) {
  sim::DosPath cfg{'C', {"QUILDO.CFG"}}, made{'C', {"NEW.TXT"}};
  u16 source = 0, target = 0, program = 0, info = 0, count = 0;
  ASSERT_EQ(sim::open_source(m, cfg, &source), 0);
  ASSERT_EQ(sim::create_target(m, made, &target), 0);
  EXPECT_EQ(source, 5);
  EXPECT_EQ(target, 6);
  ASSERT_EQ(dos_open("C:\\QUILDO.CFG", 0x40, &program), 0);
  EXPECT_EQ(program, 7);
  EXPECT_EQ(dos_get_device_info(source, &info), 0);
  EXPECT_EQ(info, 0x0002);
  u8 buffer[512];
  EXPECT_EQ(dos_read(source, buffer, 512, &count), 0);
  EXPECT_EQ(count, 512);
  EXPECT_EQ(dos_close(source), 0);
  EXPECT_FALSE(fs::exists(dir / "NEW.TXT"));
  EXPECT_EQ(dos_close(target), 0);
  EXPECT_EQ(fs::file_size(dir / "NEW.TXT"), 0u);
  EXPECT_EQ(sim::close_file(m, program), 0);
}

TEST_F(Drive, StandardHandlesFollowTheStreams) {
  struct Row {
    sim::Stream::Kind kind;
    u16 info;
  };
  constexpr Row rows[] = {{sim::Stream::console, 0x80D3},
                          {sim::Stream::file, 0x0002},
                          {sim::Stream::nul, 0x8084}};
  for (const Row &r : rows) {
    m.stdin_.kind = m.stdout_.kind = r.kind;
    m.stdin_.bytes = {'A', 0x1B};
    sim::Attached attached(m);
    u16 in = 0, out = 0, count = 0;
    dos_get_device_info(0, &in);
    dos_get_device_info(1, &out);
    EXPECT_EQ(in, r.info);
    EXPECT_EQ(out, r.info);
    EXPECT_EQ(dos_write(1, "Hi", 2, &count), 0);
    EXPECT_EQ(count, 2);
    if (r.kind == sim::Stream::console)
      continue; // a console read would take keys
    u8 b[4];
    dos_read(0, b, 4, &count);
    // DOSBox's NUL reads as zero bytes, as many as asked for.
    EXPECT_EQ(count, r.kind == sim::Stream::file ? 2 : 4);
  }
  EXPECT_EQ(m.stdout_.bytes, (std::vector<u8>{'H', 'i'}));
  EXPECT_EQ(m.console_output, (std::vector<u8>{'H', 'i'}));
}

TEST_F(Drive, HandlesThreeAndFourAreTheConsoleOnlyUnderDosbox) {
  struct Row {
    sim::Flavour flavour;
    u16 aux, printer;
  };
  constexpr Row rows[] = {{sim::Flavour::dosbox, 0x80D3, 0x80D3},
                          {sim::Flavour::ms_dos, 0x80C0, 0xA0C0}};
  for (const Row &r : rows) {
    m.flavour = r.flavour;
    sim::Attached attached(m);
    u16 aux = 0, printer = 0;
    EXPECT_EQ(dos_get_device_info(3, &aux), 0);
    EXPECT_EQ(dos_get_device_info(4, &printer), 0);
    EXPECT_EQ(aux, r.aux);
    EXPECT_EQ(printer, r.printer);
  }
}

TEST_F(Drive, FaultsHitTheNthCallAndOpenFilesAreRecordedAtTheEnd) {
  static fs::path drive;
  drive = dir;
  sim::Machine run_m;
  run_m.drives['C'] = dir;
  run_m.faults = {{"open", 2, 4}};
  sim::run(run_m, [] {
    u16 h = 0;
    dos_open("C:\\QUILDO.CFG", 0x40, &h);
    dos_open("C:\\QUILDO.CFG", 0x40, &h);
    dos_exit(3);
  });
  EXPECT_EQ(*run_m.exit_code, 3);
  EXPECT_EQ(run_m.left_open, std::vector<std::string>{"C:\\QUILDO.CFG"});
  ASSERT_GE(run_m.calls.size(), 2u);
  EXPECT_EQ(run_m.calls[0].text(), "open C:\\QUILDO.CFG 40 -> 5");
  EXPECT_EQ(run_m.calls[1].text(), "open C:\\QUILDO.CFG 40 -> error 4");
  EXPECT_EQ(run_m.calls[1].answer, "error 4");
}

// Each kind of call counts its own calls: a fault waits for the nth call
// of its kind, however many calls of other kinds come between.
TEST_F(Drive, EachKindOfCallCountsItsOwnCalls) {
  m.faults = {{"open", 3, 4}, {"close", 2, 6}, {"get_device_info", 1, 5}};
  sim::attach(m);
  struct Row {
    const char *call;
    u16 error;
  };
  constexpr Row rows[] = {
      {"open", 0}, {"close", 0}, {"open", 0},  {"info", 5}, {"close", 6},
      {"info", 0}, {"open", 4},  {"close", 0}, {"open", 0}, {"close", 0},
  };
  u16 h = 0, info = 0;
  int n = 0;
  for (const Row &r : rows) {
    std::string call = r.call;
    u16 error = call == "open"   ? dos_open("C:\\QUILDO.CFG", 0x40, &h)
                : call == "info" ? dos_get_device_info(1, &info)
                                 : dos_close(h);
    EXPECT_EQ(error, r.error) << "call " << n << ": " << r.call;
    ++n;
  }
}

// The log keeps its first lines up to its limit; a watch sees every call,
// past the limit too, each line as the log would have kept it.
TEST_F(Drive, TheCallLogStopsAtItsLimitAndTheWatchSeesEveryCall) {
  const std::vector<std::string> all = {
      "open C:\\QUILDO.CFG 40 -> 5",
      "get_device_info 5 -> 0002",
      "close 5 -> 0",
      "current_directory 3 -> ok",
      "parse C:X.Y 01 -> 00",
      "find_first C:\\QUILDO.CFG 00 -> QUILDO.CFG 600",
      "exec Z:\\NONE.COM  /C -> error 2", // the tail keeps its blank
  };
  struct Row {
    std::size_t limit;
    bool watched;
  };
  for (Row r : {Row{0, true}, Row{3, true}, Row{3, false}, Row{100, false}}) {
    m.calls.clear();
    m.call_log_limit = r.limit;
    std::vector<std::string> seen;
    m.watch = nullptr;
    if (r.watched)
      m.watch = [&seen](sim::Machine &, const sim::Call &call) {
        seen.push_back(call.text());
      };
    u16 h = 0, info = 0;
    dos_open("C:\\QUILDO.CFG", 0x40, &h);
    dos_get_device_info(h, &info);
    dos_close(h);
    char cwd[64];
    dos_current_directory(3, cwd);
    u8 fcb[37] = {};
    const char *rest = nullptr;
    dos_parse_file_name("C:X.Y", 1, fcb, &rest);
    FoundFile found{};
    dos_find_first(&found, "C:\\QUILDO.CFG", 0);
    const u8 tail[] = {3, ' ', '/', 'C', '\r'};
    dos_load_and_execute("Z:\\NONE.COM", tail, fcb, fcb);
    auto kept = static_cast<std::ptrdiff_t>(std::min(r.limit, all.size()));
    std::vector<std::string> logged;
    for (const sim::Call &c : m.calls)
      logged.push_back(c.text());
    EXPECT_EQ(logged, std::vector<std::string>(all.begin(), all.begin() + kept))
        << r.limit;
    EXPECT_EQ(seen, r.watched ? all : std::vector<std::string>()) << r.limit;
  }
}

// Past its limit the record of starts keeps its size; its last record is
// always the latest start, which a test's interpreter reads the FCBs from.
TEST_F(Drive, TheRecordOfStartsStopsGrowingAtItsLimit) {
  m.exec_log_limit = 2;
  u8 fcb[16] = {};
  for (char n = '1'; n <= '5'; ++n) {
    const u8 tail[] = {2, ' ', static_cast<u8>(n), '\r'};
    dos_load_and_execute("Z:\\NONE.COM", tail, fcb, fcb);
    ASSERT_FALSE(m.execs.empty());
    EXPECT_EQ(m.execs.back().tail[2], n);
  }
  EXPECT_EQ(m.execs.size(), 2u);
  EXPECT_EQ(m.execs.front().tail[2], '1');
}

TEST_F(Drive, TheTailAndTheEnvironmentLieWhereDosPutsThem) {
  m.tail = std::string(" B: D:\\") + std::string(200, 'X');
  m.environment = {"A=1", "COMSPEC=Z:\\COMMAND.COM"};
  sim::attach(m);
  const u8 *tail = command_tail();
  EXPECT_EQ(std::string(tail, tail + 4), " B: ");
  EXPECT_EQ(tail[126], '\r');
  std::string env;
  for (u16 i = 0; i < 28; ++i)
    env += static_cast<char>(environment_byte(i));
  EXPECT_EQ(env, std::string("A=1\0COMSPEC=Z:\\COMMAND.COM\0\0", 28));
  EXPECT_EQ(environment_byte(40000), 0);
}

TEST_F(Drive, TheMemoryBlockGrowsOnlyIntoFreeMemory) {
  m.memory_paragraphs = 0x1000;
  m.free_paragraphs = 40300;
  u16 largest = 0;
  EXPECT_EQ(dos_resize_program(0x0800, &largest), 0);
  EXPECT_EQ(m.free_paragraphs, 40300 + 0x0800);
  EXPECT_EQ(dos_resize_program(0xFFFF, &largest), 8);
  EXPECT_EQ(largest, 0x1000 + 40300);
  EXPECT_EQ(program_paragraphs(), 0x0800);
}

} // namespace

namespace {

// A program that reads DOSBox's NUL, which never ends, for ever; and a host
// that wants the run to end at the thousandth service.
void read_nul_for_ever() {
  u16 handle = 0, count = 0;
  u8 bytes[16];
  dos_open("NUL", 0x40, &handle);
  for (;;)
    dos_read(handle, bytes, sizeof bytes, &count);
}

int services_asked = 0;
bool stop_at_the_thousandth() { return ++services_asked >= 1000; }

TEST(Stop, AStopTheHostWantsEndsTheRunAtTheNextService) {
  sim::Machine m;
  m.drives['C'] = fs::temp_directory_path();
  services_asked = 0;
  sim::stop_wanted = stop_at_the_thousandth;
  sim::run(m, read_nul_for_ever);
  sim::stop_wanted = nullptr;
  EXPECT_EQ(m.exit_code, 255);
  EXPECT_EQ(services_asked, 1000);
  EXPECT_EQ(m.calls.back().service, "stopped by the host");
}

} // namespace

namespace {

// The console read raw, as the line reader reads a device: under MS-DOS,
// which keeps the raw bit, the keys come as typed and nothing is echoed;
// DOSBox keeps no raw bit and echoes as it always does.
TEST(Console, ARawReadEchoesNothing) {
  for (sim::Flavour flavour : {sim::Flavour::ms_dos, sim::Flavour::dosbox}) {
    sim::Machine m;
    m.flavour = flavour;
    m.drives['C'] = fs::temp_directory_path();
    m.keys = {0x1E41, 0x3042, 0x1C0D}; // A, B, Enter
    sim::Attached attached(m);
    u16 handle = 0, info = 0, count = 0;
    ASSERT_EQ(dos_open("CON", 0x40, &handle), 0);
    ASSERT_EQ(dos_get_device_info(handle, &info), 0);
    ASSERT_EQ(dos_set_device_info(handle, (info | 0x20) & 0xFF), 0);
    u8 bytes[3] = {};
    for (u8 &b : bytes)
      ASSERT_EQ(dos_read(handle, &b, 1, &count), 0);
    EXPECT_EQ(std::string(bytes, bytes + 3), "AB\r");
    bool ms_dos = flavour == sim::Flavour::ms_dos;
    EXPECT_EQ(m.display.row_text(1).substr(0, 2), ms_dos ? "  " : "AB");
  }
}

} // namespace
