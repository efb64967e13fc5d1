// The packed names of a folder against a plain map of the same entries:
// inserts, replacements, several host names of one DOS name, entries taken
// out (so that probes pass cells whose names are gone) and growth.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "platform/sim/drives/folder_names.h"

namespace {

using Oracle = std::map<std::string, std::map<std::string, bool>>;

// A name from a small set, so that names meet again: DOS names collide,
// host names come back after they were taken out.
std::string name_of(const char *stem, unsigned n) {
  std::string s = stem;
  s += std::to_string(n);
  s += ".DAT";
  return s;
}

void expect_same(const sim::FolderNames &names, const Oracle &want,
                 unsigned dos_names) {
  for (unsigned d = 0; d < dos_names; ++d) {
    std::string dos = name_of("D", d);
    auto it = want.find(dos);
    bool there = it != want.end() && !it->second.empty();
    sim::FolderEntry e;
    ASSERT_EQ(names.taken(dos), there) << dos;
    ASSERT_EQ(names.first(dos, &e), there) << dos;
    if (there) {
      EXPECT_EQ(e.dos_name, dos);
      EXPECT_EQ(e.host_name, it->second.begin()->first) << dos;
      EXPECT_EQ(e.directory, it->second.begin()->second) << dos;
    }
  }
  std::set<std::tuple<std::string, std::string, bool>> got, all;
  for (const sim::FolderEntry &e : names.all())
    EXPECT_TRUE(got.insert({e.dos_name, e.host_name, e.directory}).second)
        << e.dos_name << " " << e.host_name << " twice";
  for (const auto &[dos, hosts] : want)
    for (const auto &[host, directory] : hosts)
      all.insert({dos, host, directory});
  EXPECT_EQ(got, all);
}

TEST(FolderNames, HoldWhatAPlainMapHoldsThroughInsertsAndRemovals) {
  for (unsigned dos_names : {3u, 40u, 3000u}) {
    sim::FolderNames names;
    Oracle want;
    std::minstd_rand random(dos_names);
    for (int step = 0; step < 20000; ++step) {
      std::string dos =
          name_of("D", static_cast<unsigned>(random() % dos_names));
      std::string host = name_of("h", static_cast<unsigned>(random() % 4));
      if (random() % 3 == 0) {
        names.remove(dos, host);
        want[dos].erase(host);
      } else {
        bool directory = random() % 2;
        names.insert({dos, host, directory});
        want[dos][host] = directory;
      }
      if (step % 2000 == 0)
        names.shrink();
    }
    expect_same(names, want, dos_names);
    names.clear();
    expect_same(names, {}, dos_names);
  }
}

TEST(FolderNames, KeepHostNamesOfTheLongestLength) {
  sim::FolderNames names;
  std::string longest(255, 'x'), shorter(254, 'x');
  names.insert({"XXXXXX~1", longest, false});
  names.insert({"XXXXXX~1", shorter, true});
  sim::FolderEntry e;
  ASSERT_TRUE(names.first("XXXXXX~1", &e));
  EXPECT_EQ(e.host_name, shorter);
  names.remove("XXXXXX~1", shorter);
  ASSERT_TRUE(names.first("XXXXXX~1", &e));
  EXPECT_EQ(e.host_name, longest);
}

} // namespace
