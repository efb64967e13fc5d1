// Handles: open, read, write, close and the device information word, over
// the handle table of the attached machine.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/sim/attached.h"
#include "platform/sim/bios/teletype.h"
#include "platform/sim/dos/copy_handles.h"
#include "platform/sim/dos/drive_files.h"
#include "platform/sim/dos/handle_table.h"
#include "platform/sim/dos/standard_handles.h"
#include "platform/sim/drive_changes.h"

namespace sim {

// Handle 0 or 1 as its stream makes it.
Handle standard_handle(const Stream &s, Handle::Kind file_kind,
                       Flavour flavour);

// The table is kept in the order of its numbers: the first gap is free.
u16 free_handle(const Machine &m) {
  u16 h = 0;
  for (auto it = m.handles.begin(); it != m.handles.end() && it->first == h;
       ++it)
    ++h;
  return std::min(h, handle_limit);
}

std::string result(u16 error, unsigned value) {
  return answer_of(error, std::to_string(value));
}

Handle *find_handle(Machine &m, u16 handle) {
  auto it = m.handles.find(handle);
  if (it == m.handles.end())
    return nullptr;
  Handle &h = it->second;
  const Stream &s = handle == 0 ? m.stdin_ : m.stdout_;
  if (h.follows_stream && h.stream_kind != s.kind)
    h = standard_handle(
        s, handle == 0 ? Handle::standard_in : Handle::standard_out, m.flavour);
  return &h;
}

u16 close_handle(Machine &m, u16 handle, u16 error) {
  auto it = m.handles.find(handle);
  if (!error && it == m.handles.end())
    error = dos_error_invalid_handle;
  if (!error) {
    std::shared_ptr<CopyFile> file = std::move(it->second.copy);
    m.handles.erase(it);
    if (file && file->created)
      error = write_target(m, *file);
  }
  if (call_wanted())
    log_call("close", std::to_string(handle), result(error, 0));
  return error;
}

namespace {

u16 open_disk_file(const Machine &m, const DosPath &p, Handle *h) {
  std::unique_ptr<FileReader> reader;
  if (u16 error = open_file_reader(m, p, &reader))
    return error;
  h->reader = std::move(reader);
  h->kind = Handle::disk_file;
  h->info = static_cast<u16>(p.drive - 'A');
  return 0;
}

// Console input comes from the type-ahead buffer, a line at most, as DOS
// reads the keyboard for a handle: each key echoed, and the Enter that ends
// the line handed over as CR LF when there is room for the LF.
// A read of the console: cooked, the line as typed, echoed, Enter handed
// over as CR LF; raw (a handle whose device word has the raw bit, which
// only MS-DOS stores), the bytes as typed, nothing echoed.
u16 read_console(Machine &m, u8 *p, u16 n, bool raw) {
  u16 count = 0;
  while (count < n) {
    if (m.keys.empty()) {
      if (count)
        break;
      if (m.idle && m.key_poll_limit < 0) {
        m.idle(m); // a person may still type
        continue;
      }
      m.key_ran_out_message =
          "the program read the console with no key left to come";
      end_program(255);
    }
    u8 c = static_cast<u8>(m.keys.front());
    m.keys.pop_front();
    p[count++] = c;
    if (raw)
      continue;
    if (c == '\r') {
      if (count < n)
        p[count++] = '\n';
      write_console(m, "\r\n");
      break;
    }
    write_console(m, std::string(1, static_cast<char>(c)));
  }
  return count;
}

u16 read_bytes(const std::vector<u8> &bytes, std::size_t *pos, u8 *p, u16 n) {
  std::size_t left = bytes.size() - std::min(*pos, bytes.size());
  u16 count = static_cast<u16>(std::min<std::size_t>(n, left));
  if (count)
    std::memcpy(p, bytes.data() + *pos, count);
  *pos += count;
  return count;
}

} // namespace

Handle standard_handle(const Stream &s, Handle::Kind file_kind,
                       Flavour flavour) {
  Handle h;
  h.kind = s.kind == Stream::console ? Handle::console
           : s.kind == Stream::nul   ? Handle::nul
                                     : file_kind;
  h.info = s.kind == Stream::console ? device_named("CON", flavour)->info
           : s.kind == Stream::nul
               ? device_named("NUL", flavour)->info
               : static_cast<u16>(upper(s.dos_path[0]) - 'A');
  h.dos_path = s.dos_path;
  h.mode = 2;
  h.follows_stream = true;
  h.stream_kind = s.kind;
  return h;
}

void reset_handles(Machine &m) {
  m.handles.clear();
  m.handles[0] = standard_handle(m.stdin_, Handle::standard_in, m.flavour);
  m.handles[1] = standard_handle(m.stdout_, Handle::standard_out, m.flavour);
  m.handles[2] = Handle{};
  m.handles[3] = m.handles[4] = Handle{};
  if (rules_of(m.flavour).standard_aux_is_console)
    return;
  m.handles[3].kind = Handle::device;
  m.handles[3].info = device_named("AUX", m.flavour)->info;
  m.handles[3].dos_path = "AUX";
  m.handles[4] = m.handles[3];
  m.handles[4].info = device_named("PRN", m.flavour)->info;
  m.handles[4].dos_path = "PRN";
}

} // namespace sim

using namespace sim;

u16 dos_open(const char *path, u8 mode, u16 *handle) {
  Machine &m = machine();
  u16 error = injected_fault("open");
  DosPath p;
  Handle h;
  h.dos_path = path;
  h.mode = mode;
  if (!error && (mode & 7) > 2)
    error = rules_of(m.flavour).unknown_access_error;
  if (!error)
    error = resolve_path(m, path, &p);
  // Neither DOS says "invalid drive" here: the path is not found.
  if (error == dos_error_invalid_drive)
    error = dos_error_path_not_found;
  if (!error) {
    if (const Device *d = device_at(m, p)) {
      h.kind = d->kind == Device::nul       ? Handle::nul
               : d->kind == Device::console ? Handle::console
                                            : Handle::device;
      h.info = d->info;
    } else
      error = open_disk_file(m, p, &h);
  }
  // The files the program reads are never written here; a write-protected
  // disk says so first.
  if (!error && h.kind == Handle::disk_file && (mode & 7) != 0)
    error = write_protected(m, p.drive) ? dos_error_write_protected
                                        : dos_error_access_denied;
  u16 number = free_handle(m);
  if (!error && number == handle_limit)
    error = dos_error_no_handle_free;
  if (!error) {
    m.handles[number] = std::move(h);
    *handle = number;
  }
  if (call_wanted())
    log_call("open", std::string(path) + " " + hex(mode),
             result(error, number));
  return error;
}

u16 dos_read(u16 handle, void *p, u16 n, u16 *count) {
  Machine &m = machine();
  u16 error = injected_fault("read");
  Handle *h = find_handle(m, handle);
  *count = 0;
  u8 *bytes = static_cast<u8 *>(p);
  if (!error && !h)
    error = dos_error_invalid_handle;
  if (!error && (h->mode & 7) == 1)
    error = dos_error_access_denied;
  if (!error) {
    switch (h->kind) {
    case Handle::disk_file: {
      std::size_t got = 0;
      error = h->reader ? 0 : open_late_reader(m, *h);
      if (!error)
        error = h->reader->read(bytes, n, &got);
      *count = error ? 0 : static_cast<u16>(got);
      break;
    }
    case Handle::standard_in:
      *count = m.stdin_.host_read
                   ? m.stdin_.host_read(bytes, n)
                   : read_bytes(m.stdin_.bytes, &m.stdin_.read_pos, bytes, n);
      answer_disk_prompt(m);
      break;
    case Handle::console:
      *count = read_console(m, bytes, n, (h->info & device_is_raw) != 0);
      answer_disk_prompt(m);
      break;
    case Handle::nul:
      if (rules_of(m.flavour).nul_reads_zeros) {
        std::fill(bytes, bytes + n, u8{0});
        *count = n;
      }
      break;
    default:
      break; // the other devices give nothing
    }
  }
  if (call_wanted())
    log_call("read", std::to_string(handle) + " " + std::to_string(n),
             result(error, *count));
  return error;
}

u16 dos_write(u16 handle, const void *p, u16 n, u16 *count) {
  Machine &m = machine();
  u16 error = injected_fault("write");
  Handle *h = find_handle(m, handle);
  *count = 0;
  const u8 *bytes = static_cast<const u8 *>(p);
  if (!error && !h)
    error = dos_error_invalid_handle;
  if (!error && (h->kind == Handle::disk_file || (h->mode & 7) == 0))
    error = dos_error_access_denied;
  if (!error) {
    if (h->kind == Handle::standard_out && m.stdout_.host_write)
      m.stdout_.host_write(bytes, n);
    else if (h->kind == Handle::standard_out)
      m.stdout_.bytes.insert(m.stdout_.bytes.end(), bytes, bytes + n);
    else if (h->kind == Handle::console) {
      m.console_output.insert(m.console_output.end(), bytes, bytes + n);
      write_console(m, std::string(bytes, bytes + n));
    }
    *count = n;
  }
  if (call_wanted())
    log_call("write", std::to_string(handle) + " " + std::to_string(n),
             result(error, *count));
  return error;
}

u16 dos_close(u16 handle) {
  Machine &m = machine();
  return close_handle(m, handle, injected_fault("close"));
}

u16 dos_get_device_info(u16 handle, u16 *info) {
  Machine &m = machine();
  u16 error = injected_fault("get_device_info");
  Handle *h = find_handle(m, handle);
  if (!error && !h)
    error = dos_error_invalid_handle;
  if (!error)
    *info = h->info;
  if (call_wanted())
    log_call("get_device_info", std::to_string(handle),
             answer_of(error, error ? "" : hex(h->info, 4)));
  return error;
}

// Files refuse; a device takes the low byte, all that the DOS build hands
// over. DOSBox accepts it and keeps the word it had, real DOS stores the new
// bits.
u16 dos_set_device_info(u16 handle, u16 info) {
  Machine &m = machine();
  u16 error = injected_fault("set_device_info");
  Handle *h = find_handle(m, handle);
  if (!error && !h)
    error = dos_error_invalid_handle;
  if (!error && !(h->info & device_is_character))
    error = dos_error_invalid_function;
  if (!error && rules_of(m.flavour).stores_device_bits)
    h->info = static_cast<u16>((h->info & 0xFF00) | (info & 0xFF));
  if (call_wanted())
    log_call("set_device_info", std::to_string(handle) + " " + hex(info, 4),
             result(error, 0));
  return error;
}
