/*
 * Holds the table of open files and the opening counter, and turns an empty slot or a platform
 * error into the run's end.
 */
#include "record_slots.h"

#include "run_end.h"

namespace records::detail {

std::array<std::optional<RecordFile>, kLastSlot + 1> slots;
std::uint32_t openings = 0;

RecordFile& openFileIn(int slot, Where where) {
  RecordFile* file = fileIn(slot);
  if (file == nullptr) fatalError(failure::kBadFileNameOrNumber, where);
  return *file;
}

std::string_view slotName(int slot) {
  RecordFile* file = fileIn(slot);
  return file ? std::string_view(file->name) : std::string_view();
}

void refused(int error, failure::FileAction action, std::string_view name, Where where) {
  fatalError(failure::fromErrno(error, action), where, {name, error});
}

// The slot must be taken, as it is not checked here. It is freed even when the close fails.
int release(int slot) {
  RecordFile& file = *slots[slot];
  int error = disk::closeHandle(file.handle);
  slots[slot].reset();
  return error;
}

}  // namespace records::detail
