#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fuzz {

void broken(const std::string &what) {
  std::fprintf(stderr, "fuzz: %s\n", what.c_str());
  std::abort();
}

Text text_of(const std::string &s) {
  Text t = open_text();
  append_bytes(&t, reinterpret_cast<const u8 *>(s.data()),
               static_cast<u16>(s.size()));
  return t;
}

std::string string_of(Text t) {
  return t.length == 0
             ? std::string()
             : std::string(reinterpret_cast<const char *>(t.bytes), t.length);
}

ScratchDir::ScratchDir(const char *name) {
  path =
      std::filesystem::temp_directory_path() /
      ("quildo-fuzz-" + std::string(name) + "-" + std::to_string(::getpid()));
  fresh();
}

ScratchDir::~ScratchDir() { std::filesystem::remove_all(path); }

void ScratchDir::fresh() const {
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
}

void ScratchDir::write(const std::string &name,
                       const std::string &bytes) const {
  std::filesystem::create_directories((path / name).parent_path());
  std::ofstream(path / name, std::ios::binary) << bytes;
}

std::map<std::string, std::string> tree_of(const std::filesystem::path &root) {
  std::map<std::string, std::string> tree;
  for (const auto &entry :
       std::filesystem::recursive_directory_iterator(root)) {
    std::string name = entry.path().lexically_relative(root).string();
    if (entry.is_directory()) {
      tree[name + "/"] = "";
      continue;
    }
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    tree[name] = s.str();
  }
  return tree;
}

std::vector<std::string> parts_of(const u8 *data, std::size_t size,
                                  std::size_t parts) {
  static const std::string cut = "\n--\n";
  std::string rest(reinterpret_cast<const char *>(data), size);
  std::vector<std::string> out;
  while (out.size() + 1 < parts) {
    std::size_t at = rest.find(cut);
    if (at == std::string::npos)
      break;
    out.push_back(rest.substr(0, at));
    rest = rest.substr(at + cut.size());
  }
  out.push_back(rest);
  out.resize(parts);
  return out;
}

std::string shown(const std::string &bytes) {
  std::string s;
  for (char byte : bytes) {
    auto c = static_cast<unsigned char>(byte);
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      s += static_cast<char>(c);
      continue;
    }
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", c);
    s += hex;
  }
  return s;
}

std::vector<std::string> words_of(const std::string &command) {
  std::vector<std::string> words(1);
  for (char c : command) {
    if (c == ' ' || c == '\t') {
      if (!words.back().empty())
        words.emplace_back();
    } else {
      words.back() += c;
    }
  }
  if (words.back().empty())
    words.pop_back();
  return words;
}

} // namespace fuzz
