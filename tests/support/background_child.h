// A program started as a child process that goes on while the test works:
// its standard output a pipe that nobody reads until drain(), so that a
// program with more to write than the pipe holds waits there, in the middle
// of its run, until the test lets it go on.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"

namespace testing_support {

class BackgroundChild {
 public:
  // ownProcessGroup: the child leads a process group of its own, which
  // killGroup ends together with every process the child started.
  BackgroundChild(const std::vector<std::string>& command, const std::filesystem::path& directory,
                  bool ownProcessGroup = false);
  ~BackgroundChild();  // kills the child if it still runs
  BackgroundChild(const BackgroundChild&) = delete;
  BackgroundChild& operator=(const BackgroundChild&) = delete;

  pid_t pid() const { return pid_; }

  // Reads everything the child writes until it ends, and how it ended.
  ChildResult drain();

  // Ends the child with the signal and collects it.
  ChildResult kill(int signal);

  // Sends the signal to the child's whole process group, collects the child
  // and waits until every process of the group has ended.
  ChildResult killGroup(int signal);

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  int errors_ = -1;
  bool collected_ = false;
  bool ownGroup_ = false;
};

}  // namespace testing_support
