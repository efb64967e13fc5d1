// The images each drive holds, checked, and which one answers a prompt.
#include "native/image_drives.h"

#include <algorithm>
#include <system_error>

#include "platform/sim/dos_rules.h"
#include "platform/sim/fat_image.h"

namespace terminal {

namespace {

namespace fs = std::filesystem;

using sim::upper;

constexpr char disks_variable[] = "QUILDO_DISKS_";
constexpr char prompt_start[] = "Insert ", prompt_drive[] = " in Drive ",
               prompt_end[] = " and Press a key when ready.";

// The files of a folder in name order, hidden ones left out.
std::string files_in_folder(const fs::path &dir, std::vector<fs::path> *out) {
  std::error_code ec;
  for (const fs::directory_entry &e : fs::directory_iterator(dir, ec))
    if (e.is_regular_file(ec) && e.path().filename().string()[0] != '.')
      out->push_back(e.path());
  std::sort(out->begin(), out->end());
  if (ec)
    return dir.string() + ": " + ec.message();
  return out->empty() ? dir.string() + ": a folder without image files" : "";
}

std::string files_in_list(const std::string &list, std::vector<fs::path> *out) {
  std::size_t from = 0;
  for (std::size_t colon; from <= list.size(); from = colon + 1) {
    colon = std::min(list.find(':', from), list.size());
    std::string name = list.substr(from, colon - from);
    std::error_code ec;
    if (name.empty())
      return "\"" + list + "\": an empty file name in the list";
    if (!fs::is_regular_file(name, ec))
      return name + ": no such image file";
    out->push_back(fs::absolute(name));
  }
  return "";
}

std::string files_of_set(const std::string &value, std::vector<fs::path> *out) {
  std::error_code ec;
  if (!value.empty() && fs::is_directory(value, ec))
    return files_in_folder(fs::absolute(value), out);
  return files_in_list(value, out);
}

} // namespace

std::string image_files_of(const std::vector<std::string> &environment,
                           const std::map<char, fs::path> &drive_files,
                           std::map<char, std::vector<fs::path>> *files) {
  for (const auto &[drive, file] : drive_files)
    (*files)[drive] = {file};
  std::size_t prefix = sizeof disks_variable - 1;
  for (const std::string &entry : environment) {
    std::size_t equals = entry.find('=');
    if (equals != prefix + 1 || entry.compare(0, prefix, disks_variable) != 0)
      continue;
    char drive = upper(entry.substr(prefix, 1))[0];
    if (drive < 'A' || drive > 'Z')
      continue;
    std::vector<fs::path> set;
    std::string fault = files_of_set(entry.substr(equals + 1), &set);
    if (!fault.empty())
      return entry.substr(0, equals) + ": " + fault;
    (*files)[drive] = set;
  }
  return "";
}

std::string load_images(const std::map<char, std::vector<fs::path>> &files,
                        ImageSets *sets) {
  for (const auto &[drive, set] : files)
    for (const fs::path &file : set) {
      auto image = std::make_shared<sim::FatImage>();
      std::string fault = sim::open_fat_image(file, image.get());
      if (!fault.empty())
        return file.string() + ": " + fault;
      (*sets)[drive].push_back({file, image});
    }
  return "";
}

std::string images_of(const std::vector<std::string> &environment,
                      DriveMapping &map, ImageSets *sets) {
  std::map<char, std::vector<fs::path>> files;
  std::string fault = image_files_of(environment, map.images, &files);
  if (fault.empty())
    fault = load_images(files, sets);
  for (const auto &[drive, set] : files) {
    map.images[drive] = set.front();
    map.drives.erase(drive);
    map.unusable.erase(drive);
  }
  return fault;
}

std::size_t image_for_prompt(const std::vector<DiskImage> &set,
                             const std::string &label, std::size_t prompt) {
  std::string wanted = upper(label);
  for (std::size_t i = 0; i < set.size(); ++i)
    if (upper(set[i].file.stem().string()) == wanted ||
        (!set[i].image->label.empty() && upper(set[i].image->label) == wanted))
      return i;
  return prompt >= 1 && prompt <= set.size() ? prompt - 1 : set.size();
}

bool last_prompt_in(const std::string &text, std::size_t columns,
                    std::string *label, char *drive) {
  std::size_t end = text.rfind(prompt_end);
  if (end == std::string::npos)
    return false;
  // The prompt line starts a row of the screen, or a line.
  std::size_t start = end;
  for (;;) {
    start =
        start == 0 ? std::string::npos : text.rfind(prompt_start, start - 1);
    if (start == std::string::npos)
      return false;
    if (columns ? start % columns == 0 : start == 0 || text[start - 1] == '\n')
      break;
  }
  std::string middle = text.substr(start + 7, end - start - 7);
  std::size_t in = middle.rfind(prompt_drive);
  if (in == std::string::npos)
    return false;
  *label = middle.substr(0, in);
  std::string prefix = middle.substr(in + sizeof prompt_drive - 1);
  *drive = prefix.size() >= 2 && prefix[1] == ':'
               ? upper(prefix.substr(0, 1))[0]
               : 0;
  return true;
}

} // namespace terminal
