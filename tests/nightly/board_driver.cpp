// A stand-in board for the nightly tests: appends the bytes of a script file
// to the caller log a record at a time, with a pause after each, as a board
// writes an entry over a whole call. Entries take turns between writing
// through a handle the board keeps open and opening the log by name for
// each record; every third record goes out in two pieces with a pause
// between, so that the log ends in a piece of a record for a while.
//
//   board_driver SCRIPT LOG PAUSE_MICROSECONDS
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

void writeAll(int handle, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t put = ::write(handle, bytes, length);
    if (put <= 0) std::exit(3);
    bytes += put;
    length -= static_cast<std::size_t>(put);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  std::ifstream in(argv[1], std::ios::binary);
  const std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const char* log = argv[2];
  const auto pause = static_cast<useconds_t>(std::atol(argv[3]));
  const int kept = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (kept < 0) return 3;
  bool byName = false;
  for (std::size_t at = 0, count = 0; at + 64 <= script.size(); at += 64, ++count) {
    const char* record = script.data() + at;
    if (record[0] == '*' && record[1] == '*' && record[2] == '*' && record[3] == '*' &&
        record[4] == '*') {
      byName = !byName;
    }
    const int handle = byName ? ::open(log, O_WRONLY | O_APPEND | O_CLOEXEC) : kept;
    if (handle < 0) return 3;
    if (count % 3 == 2) {
      writeAll(handle, record, 20);
      ::usleep(pause);
      writeAll(handle, record + 20, 44);
    } else {
      writeAll(handle, record, 64);
    }
    if (byName) ::close(handle);
    ::usleep(pause);
  }
  ::close(kept);
  return 0;
}
