// A record that does not fit on the storage: what was written stays, the
// file is closed before the report, the other files after it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "process_watch.h"
#include "program_texts.h"
#include "record_test_helpers.h"
#include "waiting.h"

namespace {

namespace fs = std::filesystem;
using testing_support::readFile;

// Runs the record driver under a file size limit of 100 bytes, so that the second record of 64
// bytes fits only in part and its write ends the run with the disk-full code. One test checks the
// bytes left in the file. The other gives the driver a full pipe as standard output, which holds
// it in the write of its report, and looks up in /proc which files it has open at that moment. The
// order there matters: fill the pipe, start the driver, wait until it blocks, list its files, and
// only then drain the pipe.
constexpr long kFileSizeLimit = 100;  // one record of 64 fits, the next only in part
using testing_support::kDiskFull;

// Two records of 64 distinct letters each.
std::vector<std::string> twoRecordsInto(const std::string& slot) {
  // The words are driver steps: one field of 64 bytes, then text fitted into field 0 and written
  // as record 1, and again as record 2. The slot must be open already, so the callers put an open
  // step in front.
  return {"fields", slot, "64", "fit", slot, "0", std::string(64, 'a'),
          "write",  slot, "1",  "fit", slot, "0", std::string(64, 'b'),
          "write",  slot, "2"};
}

TEST(DiskFull, ThePartOfTheRecordThatFitStays) {
  testing_support::ScratchDirectory scratch;
  std::vector<std::string> steps{"open", "1", "DAY", "64"};
  for (const std::string& word : twoRecordsInto("1")) steps.push_back(word);
  auto run = record_tests::runDriver(steps, scratch.path(), kFileSizeLimit);
  record_tests::expectFailure(run, kDiskFull);
  // Record 2 starts at byte 64, which leaves 100 - 64 = 36 letters of it below the limit.
  EXPECT_EQ(readFile(scratch / "DAY"), std::string(64, 'a') + std::string(36, 'b'));
}

// A pipe of one page, already full, so that whoever writes to it next waits.
struct FullPipe {
  int readEnd = -1;
  int writeEnd = -1;
  std::size_t filled = 0;
};

FullPipe fullPipe() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  FullPipe pipe{ends[0], ends[1], 0};
  ::fcntl(pipe.writeEnd, F_SETPIPE_SZ, 4096);
  ::fcntl(pipe.writeEnd, F_SETFL, O_NONBLOCK);
  const std::string filler(4096, '#');
  // Whole pages go in until the pipe refuses one, then single bytes take any room left, so that
  // even a write of one byte would have to wait.
  for (std::size_t chunk : {filler.size(), std::size_t{1}}) {
    ssize_t put;
    while ((put = ::write(pipe.writeEnd, filler.data(), chunk)) > 0) {
      pipe.filled += static_cast<std::size_t>(put);
    }
  }
  ::fcntl(pipe.writeEnd, F_SETFL, 0);  // the child's writes must wait, not fail
  return pipe;
}

// Starts the driver with the pipe as its standard output.
pid_t startDriver(const std::vector<std::string>& words, const fs::path& directory, int output) {
  std::vector<std::string> command{RECORD_DRIVER_PATH};
  command.insert(command.end(), words.begin(), words.end());
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(output, STDOUT_FILENO);
    int nothing = ::open("/dev/null", O_RDONLY);
    ::dup2(nothing, STDIN_FILENO);
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    ::signal(SIGXFSZ, SIG_IGN);
    // The limit holds for each file the driver writes and, like the ignored signal, survives
    // execv. With SIGXFSZ ignored, a write beyond the limit fails with EFBIG instead of killing
    // the driver.
    rlimit limit{kFileSizeLimit, kFileSizeLimit};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::vector<char*> argv;
    for (std::string& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

std::vector<std::string> openFiles(pid_t pid) {
  std::vector<std::string> targets;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    targets.push_back(fs::read_symlink(entry.path(), error).string());
  }
  return targets;
}

// The link targets are full paths, so only their ends are compared; the slash in "/FULL" keeps a
// longer name with the same ending from matching.
bool anyEndsWith(const std::vector<std::string>& targets, const std::string& end) {
  for (const std::string& target : targets) {
    if (target.ends_with(end)) return true;
  }
  return false;
}

TEST(DiskFull, TheFullFileIsClosedBeforeTheReportAndTheOtherAfterIt) {
  testing_support::ScratchDirectory scratch;
  std::vector<std::string> steps{"open", "1", "OTHER", "64", "open", "2", "FULL", "64"};
  for (const std::string& word : twoRecordsInto("2")) steps.push_back(word);

  FullPipe pipe = fullPipe();
  pid_t pid = startDriver(steps, scratch.path(), pipe.writeEnd);
  ASSERT_GT(pid, 0);
  ::close(pipe.writeEnd);

  // The driver ends up waiting in the write of its report.
  bool ended = false;
  const bool blocked = testing_support::waitUntil([&] {
    int status;
    // With WNOHANG, waitpid gives 0 while the driver still runs. Any other result stops the wait
    // early, since a driver that has ended can no longer block.
    ended = ::waitpid(pid, &status, WNOHANG) != 0;
    return ended || testing_support::writingStandardOutput(pid);
  });
  ASSERT_FALSE(ended) << "the driver ended before its report";
  // This must come before the pipe is read: once there is room, the driver goes on and closes the
  // other file too.
  std::vector<std::string> filesDuringReport = openFiles(pid);

  std::string output;
  char buffer[4096];
  ssize_t got;
  // The read gives 0 only when no write end is left. The parent closed its own above, so the loop
  // ends when the driver exits.
  while ((got = ::read(pipe.readEnd, buffer, sizeof buffer)) > 0) {
    output.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(pipe.readEnd);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);

  // Checked only now, so that a driver that never blocked has still been drained and reaped.
  ASSERT_TRUE(blocked) << "the driver never waited in a write";
  EXPECT_FALSE(anyEndsWith(filesDuringReport, "/FULL")) << "the full file is still open";
  EXPECT_TRUE(anyEndsWith(filesDuringReport, "/OTHER")) << "the other file is already closed";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kDiskFull);
  ASSERT_GE(output.size(), pipe.filled);
  EXPECT_EQ(record_tests::beforeReport(output.substr(pipe.filled), kDiskFull), "");
  EXPECT_EQ(fs::file_size(scratch / "FULL"), static_cast<std::uintmax_t>(kFileSizeLimit));
}

}  // namespace
