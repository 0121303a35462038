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

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "record_slots.h"
#include "record_transfer.h"

namespace records {

inline constexpr int kDefaultRecordLength = 128;
// The record length of every file of both programs: the caller log, the day
// files and the week file.
inline constexpr int kRecordLength = 64;

// Opens (creating if missing) the named file in a free slot. A file of the
// run is an ordinary file reached by its own name: a symbolic link in the
// name's last level is not followed, and a FIFO, a device or a socket is not
// opened; either ends the run with 75 (a directory too).
void open(int slot, std::string_view name, int recordLength = kDefaultRecordLength,
          Where where = Where::current());

// Makes the named file anew, empty, and opens it in a free slot: for a file
// whose old one was just deleted (deleteFile), which must not be met again.
// Whatever took the name since, a file or a link another process put there,
// ends the run with 75 and is neither opened nor written through.
void createAnew(int slot, std::string_view name, int recordLength = kDefaultRecordLength,
                Where where = Where::current());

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

}  // namespace records
