#include "native/reports/manifest.h"

namespace native {

std::string manifest_line(const std::string &relative,
                          const std::string &digest) {
  if (relative.find_first_of("\\\n") == std::string::npos)
    return digest + "  " + relative + "\n";
  std::string escaped;
  for (char c : relative)
    escaped += c == '\\' ? "\\\\" : c == '\n' ? "\\n" : std::string(1, c);
  return "\\" + digest + "  " + escaped + "\n";
}

bool add_to_manifest(Manifest &manifest, const std::string &relative,
                     const std::string &digest) {
  std::string line = manifest_line(relative, digest);
  off_t digest_offset = line[0] == '\\' ? 1 : 0;
  auto [at, first] = manifest.digest_at.try_emplace(
      relative, manifest.file.whole + digest_offset);
  if (!first)
    return write_over(manifest.file, at->second, digest);
  if (append_whole(manifest.file, line))
    return true;
  manifest.digest_at.erase(at);
  return false;
}

} // namespace native
