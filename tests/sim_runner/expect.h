// A scenario's expect/ folder: what a run must leave, exactly. The same
// check judges the simulated PC's results and DOSBox's.
//
//   exit.txt          the exit code
//   screen.txt        the shown page's characters, a row a line, as PC
//                     glyphs in UTF-8; trailing blanks and empty rows cut
//   screen-state.txt  mode, geometry, page, cursor and every cell's colour
//   stdout.bin        the redirected standard output; absent when standard
//                     output was not redirected to a file
//   drives/x/         every file the run wrote or changed on drive x
//
// The drives after the run must hold the scenario's own drives with
// expect/drives laid over them, and nothing else: no stray file or folder,
// no file lost or changed that expect/drives does not name. TESTCMD.MEM is
// the one file left out: the free memory that the test interpreter finds
// is the machine's own figure, not the program's.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "scenario.h"

namespace scenario {

// The ways in which the results in out (screen.dmp, exit.txt, stdout.bin,
// drives/) differ from dir/expect; empty when they are the same.
std::vector<std::string> check_expect(const std::filesystem::path &dir,
                                      const Scenario &s,
                                      const std::filesystem::path &out);

// dir/expect written anew from the results in out; false with *error set
// when the results cannot be told as expect/ tells them (a file lost).
bool write_expect(const std::filesystem::path &dir, const Scenario &s,
                  const std::filesystem::path &out, std::string *error);

// The two screen files of expect/ made from a screen dump.
std::string screen_text_of(const std::string &dump);
std::string screen_state_of(const std::string &dump);

} // namespace scenario
