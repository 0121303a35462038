/*
 * Lists a directory and compares, writes and removes its files through one stream that stays open
 * for the object's life. The file calls hand the stream's descriptor and a relative name to the
 * system. list moves the stream's shared position and holds overwrites the shared buffer, so one
 * object serves one call at a time.
 */
#include "open_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace fuzz_run {
namespace {

constexpr std::size_t kPiece = 65536;  // read at a time

}  // namespace

std::string& StringList::added() {
  // Strings past used_ are left from a longer list and are taken again first. After five names, a
  // clear and two more, items_ still has five and used_ is 2.
  if (used_ == items_.size()) items_.emplace_back();
  std::string& item = items_[used_++];
  item.clear();
  return item;
}

bool StringList::contains(std::string_view text) const {
  return std::find(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(used_), text) !=
         items_.begin() + static_cast<std::ptrdiff_t>(used_);
}

OpenDirectory::OpenDirectory(const std::filesystem::path& path)
    : stream_(::opendir(path.c_str())), buffer_(kPiece) {
  // A throw here skips the destructor, so closedir is not reached with a null stream.
  if (stream_ == nullptr) throw std::runtime_error("cannot open directory " + path.string());
}

OpenDirectory::~OpenDirectory() {
  ::closedir(stream_);
}

void OpenDirectory::list(StringList& names, StringList& ordinaryFiles) {
  names.clear();
  ordinaryFiles.clear();
  ::rewinddir(stream_);
  while (const dirent* entry = ::readdir(stream_)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    bool ordinary = entry->d_type == DT_REG;
    // Some file systems give no type, and a link's own type says nothing of its target. With flags
    // 0 fstatat follows the link; a dangling one fails and is not ordinary.
    if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
      struct stat status {};
      ordinary =
          ::fstatat(::dirfd(stream_), entry->d_name, &status, 0) == 0 && S_ISREG(status.st_mode);
    }
    names.added() = name;
    if (ordinary) ordinaryFiles.added() = name;
  }
}

bool OpenDirectory::holds(const std::string& name, std::string_view bytes) {
  const int handle = ::openat(::dirfd(stream_), name.c_str(), O_RDONLY | O_CLOEXEC);
  if (handle < 0) return false;
  bool same = true;
  for (;;) {
    const ssize_t got = ::read(handle, buffer_.data(), buffer_.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // At the end of the file any bytes still unmatched mean it is too short; a read error is a
      // mismatch too.
      same = got == 0 && bytes.empty();
      break;
    }
    const auto piece = static_cast<std::size_t>(got);
    if (piece > bytes.size() || bytes.substr(0, piece) != std::string_view(buffer_.data(), piece)) {
      same = false;
      break;
    }
    bytes.remove_prefix(piece);
  }
  ::close(handle);
  return same;
}

bool OpenDirectory::write(const std::string& name, std::string_view bytes) const {
  const int handle = ::openat(::dirfd(stream_), name.c_str(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (handle < 0) return false;
  while (!bytes.empty()) {
    const ssize_t put = ::write(handle, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  // close comes first in the condition so that the handle is released even when bytes are left
  // over.
  return ::close(handle) == 0 && bytes.empty();
}

bool OpenDirectory::remove(const std::string& name) const {
  return ::unlinkat(::dirfd(stream_), name.c_str(), 0) == 0;
}

}  // namespace fuzz_run
