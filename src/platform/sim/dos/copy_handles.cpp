#include "platform/sim/dos/copy_handles.h"

#include "platform/sim/attached.h"
#include "platform/sim/dos/handle_table.h"

namespace sim {

namespace {

// DOSBox's COPY reads and writes through a buffer of this size.
constexpr std::uint64_t copy_block = 0x8000;

// Takes a table entry for h, or answers 4 when none is free.
u16 take_handle(Machine &m, Handle &&h, u16 *handle) {
  u16 number = free_handle(m);
  if (number == handle_limit)
    return dos_error_no_handle_free;
  m.handles[number] = std::move(h);
  *handle = number;
  return 0;
}

// A handle of COPY's for the file p.
Handle copy_handle(const DosPath &p, bool created) {
  Handle h;
  h.kind = Handle::disk_file;
  h.info = static_cast<u16>(p.drive - 'A');
  h.mode = created ? 2 : 0;
  h.dos_path = p.text();
  h.copy = std::make_shared<CopyFile>();
  h.copy->path = p;
  h.copy->created = created;
  return h;
}

CopyFile *copy_file_of(Machine &m, u16 handle) {
  Handle *h = find_handle(m, handle);
  return h ? h->copy.get() : nullptr;
}

std::string stamp_text(DosStamp s) {
  return hex(s.date, 4) + " " + hex(s.time, 4);
}

} // namespace

u16 open_source(Machine &m, const DosPath &p, u16 *handle) {
  u16 error = counted_fault(m, "open");
  Handle h = copy_handle(p, false);
  CopyFile &file = *h.copy;
  if (!error)
    error = look_up_host(m, p, &file.entry, &file.host);
  if (!error && file.entry.directory())
    error = dos_error_access_denied;
  if (!error && file.host.empty()) {
    std::unique_ptr<FileReader> reader;
    error = open_file_reader(m, p, &reader);
    h.reader = std::move(reader);
  }
  if (!error)
    error = take_handle(m, std::move(h), handle);
  if (call_wanted())
    log_call("open", p.text() + " 00", result(error, error ? 0 : *handle));
  return error;
}

u16 open_late_reader(Machine &m, Handle &h) {
  std::unique_ptr<FileReader> reader;
  u16 error = h.copy ? open_file_reader(m, h.copy->path, &reader)
                     : dos_error_invalid_handle;
  h.reader = std::move(reader);
  return error;
}

u16 create_target(Machine &m, const DosPath &p, u16 *handle) {
  u16 error = counted_fault(m, "create");
  if (!error && write_protected(m, p.drive))
    error = dos_error_write_protected;
  if (!error)
    error = take_handle(m, copy_handle(p, true), handle);
  if (call_wanted())
    log_call("create", p.text() + " 0000", result(error, error ? 0 : *handle));
  return error;
}

u16 copy_between(Machine &m, u16 source, u16 target) {
  Handle *in = find_handle(m, source);
  CopyFile *from = in ? in->copy.get() : nullptr;
  CopyFile *to = copy_file_of(m, target);
  if (!from || !to || !to->created)
    return dos_error_invalid_handle;
  std::uint64_t size = from->entry.size;
  for (std::uint64_t at = 0;; at += copy_block) {
    auto n = static_cast<unsigned>(std::min(copy_block, size - at));
    u16 error = counted_fault(m, "read");
    if (call_wanted())
      log_call("read",
               std::to_string(source) + " " + std::to_string(copy_block),
               result(error, n));
    if (error)
      return error;
    error = counted_fault(m, "write");
    if (call_wanted())
      log_call("write", std::to_string(target) + " " + std::to_string(n),
               result(error, n));
    if (error)
      return error;
    if (n < copy_block)
      break;
  }
  // The source's host file goes with its bytes: nothing else reads it.
  to->bytes = CopySource{std::move(from->host), in->reader, size};
  return 0;
}

u16 file_time(Machine &m, u16 handle, DosStamp *stamp) {
  u16 error = counted_fault(m, "get_file_time");
  const CopyFile *file = copy_file_of(m, handle);
  if (!error && !file)
    error = dos_error_invalid_handle;
  if (!error)
    *stamp = file->created ? file->stamp
                           : DosStamp{file->entry.date, file->entry.time};
  if (call_wanted())
    log_call("get_file_time", std::to_string(handle),
             answer_of(error, error ? "" : stamp_text(*stamp)));
  return error;
}

u16 set_file_time(Machine &m, u16 handle, DosStamp stamp) {
  u16 error = counted_fault(m, "set_file_time");
  CopyFile *file = copy_file_of(m, handle);
  if (!error && !file)
    error = dos_error_invalid_handle;
  if (!error)
    file->stamp = stamp;
  if (call_wanted())
    log_call("set_file_time", std::to_string(handle) + " " + stamp_text(stamp),
             result(error, 0));
  return error;
}

u16 close_file(Machine &m, u16 handle) {
  return close_handle(m, handle, counted_fault(m, "close"));
}

void drop_file(Machine &m, u16 handle) {
  auto it = m.handles.find(handle);
  if (it != m.handles.end() && it->second.copy)
    m.handles.erase(it);
}

u16 write_target(Machine &m, const CopyFile &target) {
  if (!target.bytes)
    return write_file(m, target.path, {}, false); // created and left empty
  return write_copy(m, target.path, *target.bytes, target.stamp);
}

} // namespace sim
