// The slots of the open record files: the table that the record file
// module's operations share (record_file.h, record_transfer.h). Its detail
// part is theirs alone.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "call_site.h"
#include "failure.h"
#include "file_system.h"

namespace records {

inline constexpr int kFirstSlot = 1;
inline constexpr int kLastSlot = 255;
// The most records a file counts, and the longest record.
inline constexpr int kMaxRecords = 32767;

using Where = CallSite;

// One open file of a slot.
struct RecordFile {
  std::string name;          // as the program gave it, for the line on standard error
  std::string resolvedName;  // the full path, worked out when slotFile is asked
  // As the platform was handed it: relative to the current directory
  // ("./DAY") where the name stays inside it, else the full path.
  std::string path;
  int handle = -1;
  disk::Access access = disk::Access::kReadWrite;
  int refusal = 0;       // the errno of the refused wider access (EACCES, EROFS), 0 when none
  bool created = false;  // the open created the file
  int recordLength = 0;
  std::unique_ptr<std::uint8_t[]> buffer;
  std::uint32_t generation = 0;  // unique per opening, so old fields go empty
};

namespace detail {

extern std::array<std::optional<RecordFile>, kLastSlot + 1> slots;
// Counts the openings, so that each gets a generation of its own.
extern std::uint32_t openings;

inline bool validSlot(int slot) {
  return slot >= kFirstSlot && slot <= kLastSlot;
}

// The file open in the slot; nullptr for a free slot or a number out of range.
inline RecordFile* fileIn(int slot) {
  if (!validSlot(slot) || !slots[slot]) return nullptr;
  return &*slots[slot];
}

// The file open in the slot, or the end of the run.
RecordFile& openFileIn(int slot, Where where);

// The name of the file open in the slot, empty for a free slot.
std::string_view slotName(int slot);

// Ends the run over a refusal of the platform concerning the named file.
[[noreturn]] void refused(int error, failure::FileAction action, std::string_view name,
                          Where where);

// Frees the slot; returns the errno value of the close, 0 when it went well.
int release(int slot);

}  // namespace detail
}  // namespace records
