// The changer of diskette images: it follows the program's calls and puts
// the image for each disk prompt into the prompt's drive.
#include "native/image_drives.h"

#include "platform/sim/image_drive.h"

namespace terminal {

namespace {

// Enough of redirected output to hold the last prompt line.
constexpr std::size_t output_size = 4096;

std::string screen_text(const sim::Machine &m) {
  std::string text;
  for (int row = 1; row <= m.display.rows; ++row)
    text += m.display.row_text(row);
  return text;
}

struct DiskChanger {
  ImageSets sets;
  bool list_opened = false; // a disk list opened, its key not yet read
  std::size_t prompts = 0;
  // The end of redirected standard output, when it goes to the host.
  bool output_kept = false;
  std::string output;
};

void mount(sim::Machine &m, char drive, const DiskImage &d) {
  m.drives[drive] = sim::Drive(std::make_shared<sim::ImageDrive>(d.image));
}

void change_disk(DiskChanger &c, sim::Machine &m) {
  ++c.prompts;
  std::string label;
  char drive = 0;
  const std::vector<u8> &bytes = m.stdout_.bytes;
  bool found =
      m.stdout_.kind == sim::Stream::console
          ? last_prompt_in(screen_text(m), m.display.columns, &label, &drive)
          : last_prompt_in(c.output_kept
                               ? c.output
                               : std::string(bytes.begin(), bytes.end()),
                           0, &label, &drive);
  auto set = c.sets.find(drive);
  if (!found || set == c.sets.end())
    return;
  std::size_t i = image_for_prompt(set->second, label, c.prompts);
  if (i < set->second.size())
    mount(m, drive, set->second[i]);
}

// The program opens a disk list, shows its prompt and reads a key: the
// first key read after an open answers a prompt.
void watch_calls(DiskChanger &c, sim::Machine &m, const std::string &call) {
  if (call.compare(0, 5, "open ") == 0) {
    c.list_opened = true;
    return;
  }
  bool key =
      call.compare(0, 4, "key ") == 0 || call.compare(0, 7, "read 0 ") == 0;
  if (key && c.list_opened) {
    c.list_opened = false;
    change_disk(c, m);
  }
}

} // namespace

void mount_images(ImageSets sets, sim::Machine &m) {
  if (sets.empty())
    return;
  auto changer = std::make_shared<DiskChanger>();
  changer->sets = std::move(sets);
  for (const auto &[drive, set] : changer->sets)
    mount(m, drive, set.front());
  if (auto write = m.stdout_.host_write) {
    changer->output_kept = true;
    m.stdout_.host_write = [changer, write](const u8 *p, u16 n) {
      std::string &kept = changer->output;
      kept.append(reinterpret_cast<const char *>(p), n);
      if (kept.size() > 2 * output_size)
        kept.erase(0, kept.size() - output_size);
      write(p, n);
    };
  }
  m.watch = [changer](sim::Machine &machine, const std::string &call) {
    watch_calls(*changer, machine, call);
  };
}

} // namespace terminal
