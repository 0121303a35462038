// Fields of a slot's record buffer, and the transfers of whole records
// between the buffer and the file (see record_file.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "record_slots.h"

namespace records {

// A stretch of a slot's record buffer. It becomes the empty text when its slot
// is closed, and stays so until it is defined anew.
struct Field {
  int slot = 0;
  int offset = 0;
  int width = 0;
  std::uint32_t generation = 0;  // the opening of the slot it was laid on
};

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
