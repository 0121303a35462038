// Entries that are no ordinary file, put where a program looks for one of its
// files: a symbolic link, a FIFO, a socket. The board's user can plant them
// in the directory it owns, so a root run there meets them: plantAs makes
// them as another user, a LinkRacer plants a link again and again while
// the runs work, and a LinkSwapper puts one in the place of a file the runs
// make.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace testing_support {

enum class Entry { kLink, kFifo, kSocket };

// The entry's kind in words, for a test's trace.
std::string nameOf(Entry entry);

// Makes the entry at the path (a link to target, which need not exist); a
// runtime_error when the system refuses.
void plant(Entry entry, const std::filesystem::path& at, const std::filesystem::path& target = {});

// The same, made by a child process that runs as the user (its group alike,
// no other groups); a runtime_error when it fails.
void plantAs(int user, Entry entry, const std::filesystem::path& at,
             const std::filesystem::path& target = {});

// A child process, as the user, that makes a link to target at the path over
// and over, as fast as it can, whenever the name is free; it ends with the
// object.
class LinkRacer {
 public:
  LinkRacer(int user, const std::filesystem::path& at, const std::filesystem::path& target);
  ~LinkRacer();
  LinkRacer(const LinkRacer&) = delete;
  LinkRacer& operator=(const LinkRacer&) = delete;

 private:
  pid_t pid_ = -1;
};

// A child process, as the user, that puts a link to target in the place of
// the ordinary file at the path in one step (a link made in spare, a
// directory of the user's on the same file system, renamed over it) each
// time one is there: at once, or a moment after it appeared, chosen at random
// up to latest, so that it gets in at every step of the program that made
// the file. It ends with the object.
class LinkSwapper {
 public:
  LinkSwapper(int user, const std::filesystem::path& at, const std::filesystem::path& target,
              const std::filesystem::path& spare, std::chrono::microseconds latest = {});
  ~LinkSwapper();
  LinkSwapper(const LinkSwapper&) = delete;
  LinkSwapper& operator=(const LinkSwapper&) = delete;

 private:
  pid_t pid_ = -1;
};

}  // namespace testing_support
