#include "platform/sim/shell/copy_command.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/sim/dos/copy_handles.h"

namespace sim {

namespace {

constexpr char illegal_path[] = "Illegal Path.\r\n";

// "/X" followed by a blank, a tab, another switch or the end: taken out of
// the arguments, as the shell's switch scan does.
bool take_switch(std::string &args, const std::string &name) {
  for (std::size_t at = args.find('/'); at != std::string::npos;
       at = args.find('/', at + 1)) {
    std::size_t end = at + 1 + name.size();
    if (upper(args.substr(at + 1, name.size())) != name)
      continue;
    if (end < args.size() && args[end] != ' ' && args[end] != '\t' &&
        args[end] != '/')
      continue;
    args.erase(at, 1 + name.size());
    return true;
  }
  return false;
}

// The next word: up to a blank or a tab, or the text between double quotes.
std::string next_word(const std::string &args, std::size_t *at) {
  std::size_t i = *at;
  while (i < args.size() && (args[i] == ' ' || args[i] == '\t'))
    ++i;
  std::string word;
  if (i < args.size() && args[i] == '"') {
    std::size_t close = args.find('"', i + 1);
    std::size_t end = close == std::string::npos ? args.size() : close;
    word = args.substr(i + 1, end - i - 1);
    i = close == std::string::npos ? end : close + 1;
  } else {
    while (i < args.size() && args[i] != ' ' && args[i] != '\t')
      word += args[i++];
  }
  *at = i;
  return word;
}

bool is_directory(const Machine &m, const DosPath &p) {
  bool directory = false;
  return locate(m, p, &directory) == 0 && directory;
}

// Whether the two files hold the same bytes, read side by side a block at a
// time.
bool same_bytes(const Machine &m, const DosPath &a, const DosPath &b) {
  std::unique_ptr<FileReader> ra, rb;
  if (open_file_reader(m, a, &ra) != 0 || open_file_reader(m, b, &rb) != 0)
    return false;
  constexpr std::size_t block = 64 << 10;
  std::vector<u8> x(block), y(block);
  for (std::size_t got = 1; got != 0;) {
    std::size_t other = 0;
    if (ra->read(x.data(), block, &got) != 0 ||
        rb->read(y.data(), block, &other) != 0 || got != other ||
        !std::equal(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(got),
                    y.begin()))
      return false;
  }
  return true;
}

// How the copy of one file ended: DOSBox's COPY names the source in its
// failure message when the source would not open, else the target.
enum class Copied { whole, source_failed, target_failed };

// Copies one file found by the source's pattern through DOS's handles, as
// DOSBox's COPY does: the source opened, the target created, the bytes
// read and written, the date and time kept, both closed. A copy that met
// an error leaves its target as it was: what it had open goes, the target
// unwritten.
Copied copy_one(Machine &m, const DosPath &from, const DosPath &to,
                bool verify) {
  u16 source = 0, target = 0;
  if (open_source(m, from, &source) != 0)
    return Copied::source_failed;
  bool created = create_target(m, to, &target) == 0;
  DosStamp stamp;
  bool whole = created && copy_between(m, source, target) == 0 &&
               file_time(m, source, &stamp) == 0 &&
               set_file_time(m, target, stamp) == 0;
  close_file(m, source); // its answer changes nothing, as in DOSBox's COPY
  whole = whole && close_file(m, target) == 0;
  drop_file(m, source);
  if (created)
    drop_file(m, target);
  if (whole && verify)
    whole = same_bytes(m, to, from);
  return whole ? Copied::whole : Copied::target_failed;
}

// One source word copied to the target word; false when COPY gives up on
// the whole command.
bool copy_source(Machine &m, std::string source, const std::string &target,
                 bool verify, std::string *out, unsigned *count) {
  DosPath from, to;
  // The file the word names, when it names one: found once, not listed.
  DriveEntry named;
  bool named_file = false, directory = false;
  bool resolved = source.back() != ':' && resolve_path(m, source, &from) == 0;
  if (resolved && locate(m, from, &directory) == 0) {
    if (directory && source.find("*.*") == std::string::npos) {
      source += "\\*.*";
      resolved = false; // made whole again below
    }
    named_file = !directory;
    named.name = from.last();
  }
  if ((!resolved && resolve_path(m, source, &from) != 0) ||
      resolve_path(m, target, &to) != 0) {
    *out += illegal_path;
    return false;
  }
  if (to.last() == "*.*")
    to = to.parent();
  bool into_directory = is_directory(m, to);
  std::string pattern = from.last();
  from = from.parent();
  std::vector<DriveEntry> entries;
  if (named_file)
    entries.push_back(named);
  bool listed = named_file || list_directory(m, from, pattern, &entries) == 0;
  // An empty pattern matches only the "." and ".." entries DOSBox shows.
  if (!(listed && pattern.empty()) && entries.empty()) {
    *out += "File " + source + " not found.\r\n";
    return false;
  }
  for (const DriveEntry &e : entries) {
    if (e.directory())
      continue;
    DosPath file = from, onto = to;
    file.names.push_back(e.name);
    if (into_directory)
      onto.names.push_back(e.name);
    if (Copied c = copy_one(m, file, onto, verify); c != Copied::whole) {
      *out +=
          "Copy failure : " + (c == Copied::source_failed ? source : target) +
          ".\r\n";
      continue;
    }
    *out += " " + e.name + "\r\n";
    ++*count;
  }
  return true;
}

} // namespace

std::string copy_files(Machine &m, std::string args) {
  while (take_switch(args, "B") || take_switch(args, "T") ||
         take_switch(args, "A"))
    ;
  take_switch(args, "Y");
  take_switch(args, "-Y");
  bool verify = rules_of(m.flavour).copy_knows_verify && take_switch(args, "V");
  if (std::size_t slash = args.find('/'); slash != std::string::npos)
    return "Illegal switch: " + next_word(args, &slash) + ".\r\n";
  std::vector<std::string> words;
  std::size_t at = 0;
  for (std::string w = next_word(args, &at); !w.empty();
       w = next_word(args, &at))
    words.push_back(w);
  if (words.empty())
    return "Required parameter missing.\r\n";
  // Joining files with "+" is left to a real COPY.
  for (const std::string &w : words)
    if (w.find('+') != std::string::npos)
      return "";
  std::string target = words.size() > 1 ? words.back() : ".";
  if (words.size() > 1)
    words.pop_back();
  std::string out;
  unsigned count = 0;
  for (const std::string &source : words)
    if (!copy_source(m, source, target, verify, &out, &count))
      return out;
  return out + "   " + std::to_string(count) + " File(s) copied.\r\n";
}

} // namespace sim
