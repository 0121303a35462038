// A whole flow of a program run inside a fuzz target's process, in a scratch
// directory of its own, with every path it hands to the file-system layer
// checked (observed_file_system.cpp).
//
// The target's process keeps its own current directory: a flow runs in the
// scratch directory and the process goes back before the fuzzer reads or
// writes anything, so relative corpus paths, the logs of -jobs and the
// artifacts of a failing input stay where the fuzzer was started.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "scratch.h"

namespace fuzz_run {

// For LLVMFuzzerInitialize: makes the scratch directory, sends standard
// output (the reports of failing flows) to /dev/null, and names the starting
// directory as the place of failing inputs, unless the command line names one.
void initialize(int* argc, char*** argv);

// Makes the scratch directory hold exactly these files, byte for byte, and
// returns it as the flow sees it (links resolved). Of what the last input
// left there, the files named again are written anew in place and the rest
// removed, which costs less than removing all and making them again.
const std::filesystem::path& scratchHolding(const testing_support::Files& files);

// Runs the flow in the scratch directory, ended the bare way, and returns its
// status: the failure code, or 0 for a normal end. The files it left open
// are closed and the directory's lock let go, as the end of a process would.
int runFlow(const std::function<void()>& flow);

// Whether the flow handed the file system the path, relative to the scratch
// directory (both taken in their normal form: "./CALLER" is "CALLER").
bool pathSeen(const std::string& relative);

// Checks that the scratch directory holds exactly these files, byte for byte,
// and nothing else.
void checkFiles(const testing_support::Files& expected);

// Ends the fuzzing with a crash when the condition fails, back in the
// starting directory.
void check(bool condition);

// Called by the file-system layer with each path before the platform sees
// it: the path must lie in the scratch directory.
void observePath(const std::string& path);

}  // namespace fuzz_run
