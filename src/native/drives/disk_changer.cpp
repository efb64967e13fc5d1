// The changer of diskette images: at the key that answers a disk prompt,
// the machine tells it which diskette the prompt asked for, and it puts the
// image for that diskette into the prompt's drive.
#include "native/drives/image_drives.h"

#include "platform/sim/dos/drive_files.h"
#include "platform/sim/drives/image_drive.h"
#include "platform/sim/rules/code_page.h"

namespace native {

namespace {

struct DiskChanger {
  std::map<char, ImageChoice> choices; // the drives whose sets can change
  bool catalogue_read = false;
  std::vector<std::string> *notes = nullptr;
};

void mount(sim::Machine &m, char drive, const DiskImage &d) {
  m.drives[drive] = sim::Drive(std::make_shared<sim::ImageDrive>(d.file));
}

// The disk labels of QUILDO.CFG, found where the program finds it: of its
// first megabyte, tens of thousands of diskettes, however large it is.
std::vector<std::string> catalogue_labels(const sim::Machine &m) {
  constexpr std::size_t most = 1 << 20;
  sim::DosPath p;
  std::unique_ptr<sim::FileReader> reader;
  std::string bytes(most, '\0');
  std::size_t got = 0;
  if (sim::resolve_path(m, "QUILDO.CFG", &p) != 0 ||
      sim::open_file_reader(m, p, &reader) != 0 ||
      reader->read(reinterpret_cast<u8 *>(bytes.data()), most, &got) != 0)
    return {};
  bytes.resize(got);
  return disk_labels_of(bytes);
}

void change_diskette(DiskChanger &c, sim::Machine &m,
                     const sim::Machine::DiskWanted &wanted) {
  auto it = c.choices.find(wanted.drive);
  if (it == c.choices.end())
    return;
  if (!c.catalogue_read) {
    c.catalogue_read = true;
    std::vector<std::string> labels = catalogue_labels(m);
    for (auto &[drive, choice] : c.choices)
      name_images(choice, labels);
  }
  ImageChoice &choice = it->second;
  bool named = false;
  std::size_t i = image_for_prompt(choice, wanted.label, &named);
  if (i < choice.set.size())
    mount(m, wanted.drive, choice.set[i]);
  std::string label = sim::readable_dos_text(wanted.label);
  if (!named)
    c.notes->push_back(std::string(1, wanted.drive) + ": holds " +
                       choice.set[choice.held].file.filename().string() +
                       " for " + label + ": no image is named or labelled " +
                       label);
}

} // namespace

void mount_images(ImageSets sets, sim::Machine &m,
                  std::vector<std::string> *notes) {
  auto changer = std::make_shared<DiskChanger>();
  changer->notes = notes;
  for (auto &[drive, set] : sets) {
    mount(m, drive, set.front());
    // One image for every prompt is no choice to make.
    if (set.size() > 1)
      changer->choices[drive].set = std::move(set);
  }
  if (changer->choices.empty())
    return;
  m.change_diskette = [changer](sim::Machine &machine,
                                const sim::Machine::DiskWanted &wanted) {
    change_diskette(*changer, machine, wanted);
  };
}

} // namespace native
