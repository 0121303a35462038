// Record files: files of fixed-length records, opened in numbered slots.
//
// A record file is a plain byte sequence with no header, no trailer and
// nothing between records. With record length L, record n (numbered from 1)
// holds bytes (n - 1) * L to n * L - 1. A length that is no multiple of L ends
// in an incomplete record: it is not counted, reads as its bytes followed by
// zeros, and the next record written there overwrites it. Both programs use
// L = 64: a 62-byte text and a 2-byte terminator, so that a file of records
// also reads as lines of text.
//
// Slots 1 to 255 each hold one open file with its record buffer of exactly L
// bytes. Fields are views of stretches of that buffer. Every record transfer
// is one positioned read or write of L bytes between the file and the buffer,
// with nothing cached, so a record is in the file before writeRecord returns
// and recordCount, read from the file's length each time, counts it.
//
// No operation returns a failure: each ends the run through fatalError
// (run_end.h) with the failure code of failure.h, reporting the caller's
// place.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "call_site.h"
#include "file_system.h"

namespace records {

inline constexpr int kFirstSlot = 1;
inline constexpr int kLastSlot = 255;
inline constexpr int kDefaultRecordLength = 128;
// The record length of every file of both programs: the caller log, the day
// files and the week file.
inline constexpr int kRecordLength = 64;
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

// A stretch of a slot's record buffer. It becomes the empty text when its slot
// is closed, and stays so until it is defined anew.
struct Field {
  int slot = 0;
  int offset = 0;
  int width = 0;
  std::uint32_t generation = 0;  // the opening of the slot it was laid on
};

// Opens (creating if missing) the named file in a free slot.
void open(int slot, std::string_view name, int recordLength = kDefaultRecordLength,
          Where where = Where::current());

// Lays one field per width over the slot's record buffer, from offset 0 on.
template <std::size_t N>
std::array<Field, N> defineFields(int slot, const int (&widths)[N], Where where = Where::current());

// The field's bytes as they stand in the buffer (empty for a closed slot);
// copy them into a std::string to keep them past the next transfer.
std::string_view fieldText(const Field& field);

// Stores text left-justified in the field, blank-padded or cut at the right.
void fitText(const Field& field, std::string_view text);

void readRecord(int slot, std::int32_t number, Where where = Where::current());
void writeRecord(int slot, std::int32_t number, Where where = Where::current());

// floor(file length / L), taken from the file at every call.
std::int16_t recordCount(int slot, Where where = Where::current());

// Closing a free slot does nothing.
void close(int slot, Where where = Where::current());
void closeAll(Where where = Where::current());

// Closes every open slot for the end of a run that failed or was stopped:
// returns the failure code of each close that was refused, in slot order, the
// remaining slots closed all the same.
[[nodiscard]] std::vector<int> closeAllReporting();

// Deletes the ordinary files that the name denotes (wildcards allowed in its
// last level); none of them may be open in a slot.
void deleteFile(std::string_view name, Where where = Where::current());

// The open file of a slot, or nullptr.
const RecordFile* slotFile(int slot);

// Makes the working directory the run's alone: an exclusive lock on the
// directory itself, shared by both programs, held until the run ends. Another
// run holding it ends this one with 70; a directory that cannot be locked at
// all leaves the run unlocked, and the platform's error number says why (0:
// locked).
[[nodiscard]] int lockWorkingDirectory(Where where = Where::current());

// The full path of the working directory, for messages; empty when unknown.
std::string workingDirectory();

// Lets the lock go; the run's end does it (the system, when a process dies).
void unlockWorkingDirectory();

namespace detail {
void defineField(int slot, int width, int& offset, Field& field, Where where);
}

template <std::size_t N>
std::array<Field, N> defineFields(int slot, const int (&widths)[N], Where where) {
  std::array<Field, N> fields{};
  int offset = 0;
  for (std::size_t i = 0; i < N; ++i) {
    detail::defineField(slot, widths[i], offset, fields[i], where);
  }
  return fields;
}

}  // namespace records
