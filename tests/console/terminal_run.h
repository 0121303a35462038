// The console driver run in a real terminal: a tmux pane, its script steps
// paused with "wait NAME", and the pane compared with a console model.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tmux_screen.h"
#include "waiting.h"

namespace console_testing {

// The command line of the console driver with the module name and steps.
std::vector<std::string> driverArguments(const std::string& module,
                                         const std::vector<std::string>& steps);

// The same as one shell command line, for a terminal pane.
std::string driverCommand(const std::string& module, const std::vector<std::string>& steps);

// The steps before the pause step ("wait NAME", "typed COUNT"), for the
// model of the screen at that pause.
std::vector<std::string> stepsBefore(const std::vector<std::string>& steps,
                                     const std::string& pause);

// Waits until the driver in the directory has reached "wait NAME"; false on timeout.
bool waitUntilReached(const std::filesystem::path& directory, const std::string& name,
                      std::chrono::milliseconds timeout = testing_support::kPatience);

// Lets the driver go on past "wait NAME".
void resume(const std::filesystem::path& directory, const std::string& name);

// Waits until the pane shows the rows (tmux may still be reading what the
// program wrote); returns the rows last seen, for the comparison.
std::vector<std::string> awaitRows(const testing_support::TmuxScreen& screen,
                                   const std::vector<std::string>& expected,
                                   std::chrono::milliseconds timeout = testing_support::kPatience);

}  // namespace console_testing
