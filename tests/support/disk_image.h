// Diskette images for tests, made as a user would make them: mformat and
// mcopy (mtools) for the floppy formats, mkfs.fat (dosfstools) for the
// FAT16 superfloppies. The steps run in order, so that a deletion followed
// by a larger file leaves that file fragmented.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace disk_image {

struct Step {
  enum Kind { file, directory, erase } kind = file;
  std::string name; // as mtools takes it: "SUB/X.TXT", "Long name.txt"
  std::string content;
};

inline void run(const std::string &command) {
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
    throw std::runtime_error("failed: " + command);
}

inline std::string quoted(const std::string &s) { return "'" + s + "'"; }

inline std::string output_of(const std::string &command) {
  std::string out;
  if (FILE *f = ::popen(command.c_str(), "r")) {
    char buf[256];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
      out.append(buf, n);
    ::pclose(f);
  }
  return out;
}

// format: a floppy size in KB as mformat -f takes it ("160" .. "2880"), or
// "16M" / "32M" for a FAT16 superfloppy. An empty label gives none. The
// short names are in DOS code page code_page (mtools's own is 850).
inline void build(const std::filesystem::path &image, const std::string &format,
                  const std::string &label, const std::vector<Step> &steps,
                  int code_page = 850) {
  std::filesystem::remove(image);
  std::string img = quoted(image.string());
  std::filesystem::path rc = image.string() + ".mtoolsrc";
  std::ofstream(rc) << "DEFAULT_CODEPAGE=" << code_page << "\n";
  auto run = [&rc](const std::string &command) {
    disk_image::run("MTOOLSRC=" + quoted(rc.string()) + " " + command);
  };
  if (format.back() == 'M')
    run("mkfs.fat -C -F 16" + (label.empty() ? "" : " -n " + quoted(label)) +
        " " + img + " " + std::to_string(std::stoi(format) * 1024));
  else
    run("mformat -C -i " + img + " -f " + format +
        (label.empty() ? "" : " -v " + quoted(label)) + " ::");
  std::filesystem::path content = image.string() + ".part";
  for (const Step &s : steps) {
    std::string target = quoted("::" + s.name);
    if (s.kind == Step::directory)
      run("mmd -i " + img + " " + target);
    else if (s.kind == Step::erase)
      run("mdel -i " + img + " " + target);
    else {
      std::ofstream(content, std::ios::binary) << s.content;
      run("mcopy -o -i " + img + " " + quoted(content.string()) + " " + target);
    }
  }
  std::filesystem::remove(content);
  std::filesystem::remove(rc);
}

// The bytes of a file, for patching an image.
inline std::string bytes_of(const std::filesystem::path &p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline void write_bytes(const std::filesystem::path &p, const std::string &b) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << b;
}

} // namespace disk_image
