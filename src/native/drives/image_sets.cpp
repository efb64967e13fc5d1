// The images each drive holds, checked, and which one answers a prompt.
#include "native/drives/image_drives.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

#include "platform/sim/drives/fat_image.h"
#include "platform/sim/rules/code_page.h"
#include "platform/sim/rules/dos_rules.h"

namespace native {

namespace {

namespace fs = std::filesystem;

using sim::upper;

constexpr char disks_variable[] = "QUILDO_DISKS_";

// The image files of a folder in name order, hidden ones left out. A
// folder of images may hold other files too (a README, a list of
// checksums): each is passed over with a note.
std::string files_in_folder(const fs::path &dir, std::vector<fs::path> *out,
                            std::vector<std::string> *notes) {
  std::error_code ec;
  for (const fs::directory_entry &e : fs::directory_iterator(dir, ec))
    if (e.is_regular_file(ec) && e.path().filename().string()[0] != '.')
      out->push_back(e.path());
  std::sort(out->begin(), out->end());
  if (ec)
    return dir.string() + ": " + ec.message();
  std::erase_if(*out, [notes](const fs::path &file) {
    sim::FatImage image;
    std::string fault = sim::open_fat_image(file, &image);
    if (!fault.empty())
      notes->push_back(file.string() + ": passed over, no diskette image (" +
                       fault + ")");
    return !fault.empty();
  });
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
    if (!fs::is_regular_file(name, ec) && !fs::is_block_file(name, ec))
      return name + ": " +
             (list.find(':') == std::string::npos ? nothing_at(name)
                                                  : "no such image file");
    out->push_back(fs::absolute(name));
  }
  return "";
}

std::string files_of_set(const std::string &value, std::vector<fs::path> *out,
                         std::vector<std::string> *notes) {
  std::error_code ec;
  if (!value.empty() && fs::is_directory(value, ec))
    return files_in_folder(fs::absolute(value), out, notes);
  return files_in_list(value, out);
}

// A device is opened to see that it can be: one that holds no diskette
// yet is asked for at the first prompt, one the user may not read is a
// fault now.
std::string check_device(const fs::path &file) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
    return "";
  }
  if (errno != EACCES && errno != EPERM)
    return "";
  return std::string("cannot be opened: ") + std::strerror(errno) +
         " (a diskette drive is read by the members of its group, often "
         "disk or floppy)";
}

} // namespace

std::string image_files_of(const std::vector<std::string> &environment,
                           const std::map<char, fs::path> &drive_files,
                           std::map<char, std::vector<fs::path>> *files,
                           std::vector<std::string> *notes) {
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
    std::string fault = files_of_set(entry.substr(equals + 1), &set, notes);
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
      std::error_code ec;
      sim::FatImage image;
      std::string fault = fs::is_block_file(file, ec)
                              ? check_device(file)
                              : sim::open_fat_image(file, &image);
      if (!fault.empty())
        return file.string() + ": " + fault;
      (*sets)[drive].push_back({file, image.label});
    }
  return "";
}

std::string images_of(const std::vector<std::string> &environment,
                      DriveMapping &map, ImageSets *sets,
                      std::vector<std::string> *notes) {
  std::map<char, std::vector<fs::path>> files;
  std::string fault = image_files_of(environment, map.images, &files, notes);
  if (fault.empty())
    fault = load_images(files, sets);
  for (const auto &[drive, set] : files) {
    map.images[drive] = set.front();
    map.drives.erase(drive);
    map.unusable.erase(drive);
  }
  return fault;
}

namespace {

bool names_image(const DiskImage &image, const std::string &wanted,
                 bool by_file) {
  // The file's name in the code page, as the label would be written.
  std::string stem;
  if (by_file)
    return sim::dos_bytes_of_host(image.file.stem().string(), &stem) &&
           upper(stem) == wanted;
  return !image.label.empty() && upper(image.label) == wanted;
}

// The image named so, by file name before volume label; set.size() for
// none.
std::size_t named_image(const std::vector<DiskImage> &set,
                        const std::string &label) {
  std::string wanted = upper(label);
  for (bool by_file : {true, false})
    for (std::size_t i = 0; i < set.size(); ++i)
      if (names_image(set[i], wanted, by_file))
        return i;
  return set.size();
}

} // namespace

void name_images(ImageChoice &c, const std::vector<std::string> &labels) {
  c.named.assign(c.set.size(), false);
  for (const std::string &label : labels) {
    std::size_t i = named_image(c.set, label);
    if (i < c.set.size())
      c.named[i] = true;
  }
}

std::size_t image_for_prompt(ImageChoice &c, const std::string &label,
                             bool *named) {
  std::size_t i = named_image(c.set, label);
  *named = i < c.set.size();
  if (!*named) {
    c.named.resize(c.set.size(), false);
    while (c.next_unnamed < c.set.size() && c.named[c.next_unnamed])
      ++c.next_unnamed;
    i = c.next_unnamed < c.set.size() ? c.next_unnamed++ : c.set.size();
  }
  if (i < c.set.size())
    c.held = i;
  return i;
}

} // namespace native
