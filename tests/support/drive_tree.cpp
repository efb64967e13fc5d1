#include "support/drive_tree.h"

#include <fstream>
#include <sstream>

namespace test {

namespace fs = std::filesystem;

Tree tree_of(const fs::path &root) {
  Tree tree;
  std::error_code ec;
  if (!fs::is_directory(root, ec))
    return tree;
  for (const auto &entry : fs::recursive_directory_iterator(root)) {
    std::string name = entry.path().lexically_relative(root).generic_string();
    if (entry.is_directory())
      tree[name + "/"] = "";
    else
      tree[name] = file_bytes(entry.path());
  }
  return tree;
}

void write_tree(const fs::path &root, const Tree &t) {
  fs::create_directories(root);
  for (const auto &[name, bytes] : t) {
    if (name.ends_with("/"))
      fs::create_directories(root / name);
    else
      write_file(root / name, bytes);
  }
}

Tree under(const std::string &prefix, const Tree &inner) {
  Tree t = {{prefix, ""}};
  for (const auto &[name, bytes] : inner)
    t[prefix + name] = bytes;
  return t;
}

std::vector<std::string> differences(const Tree &want, const Tree &got) {
  std::vector<std::string> faults;
  for (const auto &[name, bytes] : got)
    if (!want.count(name))
      faults.push_back("stray " + name);
  for (const auto &[name, bytes] : want) {
    auto it = got.find(name);
    if (it == got.end())
      faults.push_back("missing " + name);
    else if (it->second != bytes)
      faults.push_back(name + " holds other bytes");
  }
  return faults;
}

std::string file_bytes(const fs::path &p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const fs::path &p, const std::string &bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

} // namespace test
