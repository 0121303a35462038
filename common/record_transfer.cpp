#include "record_transfer.h"

#include <cstring>
#include <span>

#include "failure.h"
#include "run_end.h"

namespace records {

using failure::FileAction;
using namespace detail;

namespace detail {
void defineField(int slot, int width, int& offset, Field& field, Where where) {
  RecordFile* file = fileIn(slot);
  if (file == nullptr) fatalError(failure::kBadFileMode, where);
  if (width < 0) fatalError(failure::kIllegalFunctionCall, where, {file->name});
  if (offset + width > file->recordLength) fatalError(failure::kFieldOverflow, where, {file->name});
  field = Field{slot, offset, width, file->generation};
  offset += width;
}
}  // namespace detail

std::string_view fieldText(const Field& field) {
  RecordFile* file = fileIn(field.slot);
  if (file == nullptr || file->generation != field.generation) return {};
  return {reinterpret_cast<const char*>(file->buffer.get()) + field.offset,
          static_cast<std::size_t>(field.width)};
}

void fitText(const Field& field, std::string_view text) {
  RecordFile* file = fileIn(field.slot);
  if (file == nullptr || file->generation != field.generation) return;
  std::uint8_t* start = file->buffer.get() + field.offset;
  std::size_t width = static_cast<std::size_t>(field.width);
  std::size_t kept = std::min(text.size(), width);
  // The text may be another field of the same buffer, overlapping this one.
  std::memmove(start, text.data(), kept);
  if (kept < width) std::memset(start + kept, ' ', width - kept);
}

namespace {

// The open file of a transfer and the byte position of its record, after the
// checks every transfer makes, in their order.
struct Transfer {
  RecordFile& file;
  std::uint64_t position;
  std::span<std::uint8_t> buffer;
};

// A transfer that fails its checks, out of line, so that one that passes them
// needs no frame of its own: the same checks in the same order, to the failure.
[[noreturn, gnu::noinline, gnu::cold]] void refuseTransfer(int slot, std::int32_t number,
                                                           Where where) {
  if (number < 1) fatalError(failure::kBadRecordNumber, where, {slotName(slot)});
  RecordFile& file = openFileIn(slot, where);
  fatalError(failure::kBadRecordNumber, where, {file.name});  // beyond 32 bits
}

// Inlined, so that its result stays in registers.
[[gnu::always_inline]] inline Transfer prepareTransfer(int slot, std::int32_t number, Where where) {
  atSafePoint();
  RecordFile* file = fileIn(slot);
  if (number < 1 || file == nullptr) refuseTransfer(slot, number, where);
  const std::uint64_t position =
      static_cast<std::uint64_t>(number - 1) * static_cast<std::uint64_t>(file->recordLength);
  if (position > 0xFFFFFFFFu) refuseTransfer(slot, number, where);
  return {
      *file, position,
      std::span<std::uint8_t>(file->buffer.get(), static_cast<std::size_t>(file->recordLength))};
}

[[noreturn, gnu::noinline, gnu::cold]] void refuseRead(const RecordFile& file, int error,
                                                       Where where) {
  refused(failure::explainedTransferError(error, file.refusal), FileAction::kRead, file.name,
          where);
}

[[noreturn, gnu::noinline, gnu::cold]] void refuseWrite(int slot, int transferError, Where where) {
  RecordFile& file = *slots[slot];
  const int error = failure::explainedTransferError(transferError, file.refusal);
  if (failure::fromErrno(error, FileAction::kWrite) == failure::kDiskFull) {
    // What reached the file stays; the file is closed before the report.
    const std::string name = file.name;  // the slot's file goes with the slot
    release(slot);
    refused(error, FileAction::kWrite, name, where);
  }
  refused(error, FileAction::kWrite, file.name, where);
}

}  // namespace

void readRecord(int slot, std::int32_t number, Where where) {
  Transfer transfer = prepareTransfer(slot, number, where);
  disk::TransferResult read =
      disk::readAt(transfer.file.handle, transfer.buffer, transfer.position);
  if (read.error != 0) refuseRead(transfer.file, read.error, where);
  // A record partly or wholly past the end reads as zeros there.
  const auto bytes = static_cast<std::size_t>(read.bytes);
  if (bytes < transfer.buffer.size()) {
    std::memset(transfer.buffer.data() + bytes, 0, transfer.buffer.size() - bytes);
  }
}

void writeRecord(int slot, std::int32_t number, Where where) {
  Transfer transfer = prepareTransfer(slot, number, where);
  disk::TransferResult written =
      disk::writeAt(transfer.file.handle, transfer.buffer, transfer.position);
  if (written.error != 0) refuseWrite(slot, written.error, where);
}

std::int16_t recordCount(int slot, Where where) {
  RecordFile& file = openFileIn(slot, where);
  disk::LengthResult length = disk::fileLength(file.handle);
  if (length.error != 0) refused(length.error, FileAction::kLength, file.name, where);
  std::int64_t count = length.length / file.recordLength;
  if (count > kMaxRecords) fatalError(failure::kOverflow, where, {file.name});
  return static_cast<std::int16_t>(count);
}

}  // namespace records
