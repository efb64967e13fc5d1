// The changer of diskette images: at the key that answers a disk prompt,
// the machine tells it which diskette the prompt asked for, and it puts the
// image for that diskette into the prompt's drive.
#include "native/drives/image_drives.h"

#include <algorithm>

#include "platform/sim/drives/image_drive.h"
#include "platform/sim/rules/code_page.h"

namespace native {

namespace {

struct DiskChanger {
  std::map<char, ImageChoice> choices; // the drives whose sets can change
  // The disk labels of the catalogue, as the program gave them: every
  // prompt's, from the look before the run, and any the run asks for that
  // the look did not reach.
  std::vector<std::string> labels;
  std::vector<std::string> *notes = nullptr;
};

void mount(sim::Machine &m, char drive, const DiskImage &d) {
  m.drives[drive] = sim::Drive(std::make_shared<sim::ImageDrive>(d.file));
}

void learn_label(DiskChanger &c, const std::string &label) {
  if (std::find(c.labels.begin(), c.labels.end(), label) != c.labels.end())
    return;
  c.labels.push_back(label);
  for (auto &[drive, choice] : c.choices)
    name_images(choice, c.labels);
}

void change_diskette(DiskChanger &c, sim::Machine &m,
                     const sim::Machine::DiskWanted &wanted) {
  auto it = c.choices.find(wanted.drive);
  if (it == c.choices.end())
    return;
  learn_label(c, wanted.label);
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

void mount_images(ImageSets sets, const std::vector<std::string> &labels,
                  sim::Machine &m, std::vector<std::string> *notes) {
  auto changer = std::make_shared<DiskChanger>();
  changer->labels = labels;
  changer->notes = notes;
  for (auto &[drive, set] : sets) {
    mount(m, drive, set.front());
    // One image for every prompt is no choice to make.
    if (set.size() > 1)
      changer->choices[drive].set = std::move(set);
  }
  if (changer->choices.empty())
    return;
  for (auto &[drive, choice] : changer->choices)
    name_images(choice, changer->labels);
  m.change_diskette = [changer](sim::Machine &machine,
                                const sim::Machine::DiskWanted &wanted) {
    change_diskette(*changer, machine, wanted);
  };
}

} // namespace native
