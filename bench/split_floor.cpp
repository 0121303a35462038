// The least a day split can do under the record rules: one positioned read
// per log record, one positioned write per day-file record, and open, length
// and close per entry. No screen, no checks. The yardstick for DIURNIX.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

int main() {
  constexpr int kLength = 64;
  int log = ::open("CALLER", O_RDONLY);
  if (log < 0) return 1;
  struct stat status {};
  ::fstat(log, &status);
  const long count = status.st_size / kLength;
  char record[kLength];
  char separator[kLength];
  int day = -1;
  long next = 0;
  bool seeking = true;
  auto write = [&](const char* text) {
    char out[kLength];
    std::memcpy(out, text, 62);
    out[62] = '\r';
    out[63] = '\n';
    ::pwrite(day, out, kLength, next++ * kLength);
  };
  for (long n = 0; n < count; ++n) {
    ::pread(log, record, kLength, n * kLength);
    const bool isSeparator = std::memcmp(record, "*****", 5) == 0;
    if (seeking) {
      if (!isSeparator) continue;
      seeking = false;
    } else if (!isSeparator) {
      write(record);
      continue;
    }
    if (day >= 0) ::close(day);
    std::memcpy(separator, record, kLength);
    if (++n >= count) break;
    ::pread(log, record, kLength, n * kLength);
    day = ::open(std::string(record, 8).c_str(), O_RDWR | O_CREAT, 0666);
    ::fstat(day, &status);
    next = status.st_size / kLength;
    write(separator);
    write(record);
  }
  if (day >= 0) ::close(day);
  ::close(log);
}
