#include "fault_support.h"

#include "fake_clock.h"

namespace fault_tests {

namespace fs = std::filesystem;

std::vector<std::string> collectorAtDecember13() {
  return testing_support::atClock(kDecember13, {HEBDOMAX_PATH});
}

std::vector<std::string> entry(const std::string& name, const std::string& date, int further) {
  std::vector<std::string> texts{"***** " + name, date + " " + name};
  for (int n = 1; n <= further; ++n) texts.push_back(name + " " + std::to_string(n));
  return texts;
}

std::vector<std::string> joined(const std::vector<std::vector<std::string>>& parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

std::string lockRefusal(const std::string& program, const fs::path& directory) {
  return program + ": " + fs::canonical(directory).string() +
         ": another run holds this directory's lock (Permission denied, code 70)\n";
}

}  // namespace fault_tests
