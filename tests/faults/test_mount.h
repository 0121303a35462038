// Mounts made for one test and taken away at its end, failed or not: a small
// tmpfs, made read-only when asked, or one file bound read-only onto itself.
// The test process first moves into a mount namespace of its own, so that a
// crashed test leaves nothing mounted behind on the machine.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace fault_tests {

class TestMount {
 public:
  TestMount() = default;
  ~TestMount();
  TestMount(const TestMount&) = delete;
  TestMount& operator=(const TestMount&) = delete;

  // Each returns why the mount was refused, or an empty text when it was made.
  std::string mountTmpfs(const std::filesystem::path& at, std::size_t bytes);
  std::string bindReadOnly(const std::filesystem::path& file);
  std::string remountReadOnly();

 private:
  std::filesystem::path at_;
  bool bound_ = false;
};

// The bytes still free on the file system that holds path.
std::size_t freeBytes(const std::filesystem::path& path);

}  // namespace fault_tests
