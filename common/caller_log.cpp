#include "caller_log.h"

#include "failure.h"
#include "resolve_name.h"

namespace caller_log {

bool isSeparator(std::string_view text) {
  return text.starts_with(kSeparatorMark);
}

bool isSeparator(std::span<const std::uint8_t> record) {
  return isSeparator(std::string_view(reinterpret_cast<const char*>(record.data()),
                                      std::min(record.size(), kSeparatorMark.size())));
}

std::string_view dateKeyOf(std::string_view dateRecord) {
  return dateRecord.substr(0, kDateKeyLength);
}

bool leadsOutOfItsDirectory(std::string_view key) {
  return key.find_first_of("/\\") != std::string_view::npos;
}

DayFileName dayFileName(std::string_view key) {
  if (leadsOutOfItsDirectory(key)) return {{}, failure::kBadFileName};
  // Resolved from a root of its own: what remains is the name in the directory.
  ResolvedName resolved = resolveName(key, NameUse::kOpen, "/");
  if (resolved.failure != 0) return {{}, resolved.failure};
  if (resolved.device) return {{}, failure::kDeviceUnavailable};
  // A key of dots alone names the directory itself, which no open makes a file of.
  if (resolved.path.size() < 2) return {{}, failure::kPathFileAccessError};
  return {resolved.path.substr(1), 0};
}

bool isDayFileName(std::string_view name) {
  if (name.size() > kDateKeyLength || dayFileName(name).name != name) return false;
  const std::size_t dot = name.find('.');
  return name.size() == kDateKeyLength || (dot != std::string_view::npos && name.size() - dot == 4);
}

}  // namespace caller_log
