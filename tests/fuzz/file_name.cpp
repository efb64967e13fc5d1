// The file-name builder: any name gives a full path of at most 129
// characters that never climbs above the root and holds no refused
// character, or a failure, and the plain model of the name rules agrees.
#include <cstring>

#include "catalogue/file_name.h"
#include "fuzz_support.h"
#include "name_model.h"
#include "platform/sim/machine.h"
#include "platform/sim/run/run.h"

namespace {

// The current directories the names are tried against, picked by the first
// byte of the input.
const char *const directories[] = {"", "SETS", "SETS\\OLD", "A.B\\C",
                                   "LONGNAME\\X.Y\\ABCDEFGH.IJK"};
constexpr char current_drive = 'C';
const char *current_directory = "";

// What DOS answers for function 47h on this machine: C: and D: and the
// built-in Z:, drive 0 being the current one.
std::optional<std::string> directory_of(char drive) {
  u8 number = static_cast<u8>(drive - 'A' + 1);
  char letter =
      number == 0 ? current_drive : static_cast<char>('A' + number - 1);
  if (number > 26 || (letter != 'C' && letter != 'D' && letter != 'Z'))
    return std::nullopt;
  return letter == current_drive ? current_directory : "";
}

bool refused_character(char c) {
  return static_cast<unsigned char>(c) < 0x20 ||
         std::strchr("\"+,:;<=>[]|*?", c) != nullptr;
}

void check_path(const std::string &path) {
  FUZZ_CHECK(path.size() >= 3 && path.size() <= full_path_limit,
             "full path of " + std::to_string(path.size()) + " characters");
  FUZZ_CHECK(path[1] == ':' && (path[2] == '\\' || path[2] == '/'),
             "a full path without drive and root: " + fuzz::shown(path));
  std::string component;
  for (std::size_t i = 3; i <= path.size(); ++i) {
    char c = i < path.size() ? path[i] : '\\';
    if (c != '\\' && c != '/') {
      FUZZ_CHECK(!refused_character(c) && !(c >= 'a' && c <= 'z'),
                 "a refused or lower-case character passed: " +
                     fuzz::shown(path));
      component += c;
      continue;
    }
    FUZZ_CHECK(component != "." && component != "..",
               "a dot component in the full path: " + fuzz::shown(path));
    std::size_t dot = component.find('.');
    std::size_t base = dot == std::string::npos ? component.size() : dot;
    FUZZ_CHECK(base <= 8 && (dot == std::string::npos ||
                             component.size() - dot - 1 <= 3),
               "a component beyond 8.3: " + fuzz::shown(path));
    component.clear();
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, std::size_t size) {
  if (size == 0)
    return 0;
  current_directory = directories[data[0] % std::size(directories)];
  std::string name(reinterpret_cast<const char *>(data + 1), size - 1);
  if (name.size() > text_limit)
    return 0;
  static sim::Machine m;
  m.drives = {{'C', "/nonexistent/c"}, {'D', "/nonexistent/d"}};
  m.current_drive = 2;
  m.current_dir[2] = current_directory;
  sim::Attached attached(m);
  start_failure_handling();
  start_string_space();
  static char path[full_path_limit + 1];
  Text t = test::text(name);
  bool failed = fuzz::raises_failure([&] { full_path_of(t, path); });
  std::optional<std::string> model =
      fuzz::model_full_path_of(name, current_drive, directory_of);
  // The drive byte is taken as the name gives it (DOS refuses a drive it
  // does not know), so it may even be a NUL: the rest is read past it.
  std::string built = failed ? "" : path[0] + std::string(path + 1);
  if (!failed)
    check_path(built);
  FUZZ_CHECK(failed == !model.has_value(),
             "the name " + fuzz::shown(name) +
                 (failed ? " failed" : " gave " + fuzz::shown(built)) +
                 ", the model says " +
                 (model ? fuzz::shown(*model) : std::string("it fails")));
  if (model)
    FUZZ_CHECK(*model == built, "the name " + fuzz::shown(name) + " gave " +
                                    fuzz::shown(built) + ", the model " +
                                    fuzz::shown(*model));
  return 0;
}
