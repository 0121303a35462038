// The least a week collection can do under the record rules: per record one
// positioned read of the day file, one length of the week file and one
// positioned write; per day file open, length and close. No screen, no date
// arithmetic: the seven names come on the command line, oldest first. The
// yardstick for HEBDOMAX.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv) {
  constexpr int kLength = 64;
  int week = ::open("HEBDOMAX.DAT", O_RDWR | O_CREAT | O_TRUNC, 0666);
  if (week < 0) return 1;
  char record[kLength];
  struct stat status {};
  for (int i = 1; i < argc; ++i) {
    int day = ::open(argv[i], O_RDWR | O_CREAT, 0666);
    ::fstat(day, &status);
    const long count = status.st_size / kLength;
    for (long n = 0; n < count; ++n) {
      ::pread(day, record, kLength, n * kLength);
      ::fstat(week, &status);
      ::pwrite(week, record, kLength, status.st_size / kLength * kLength);
    }
    ::close(day);
    if (count == 0) ::unlink(argv[i]);
  }
  ::close(week);
}
