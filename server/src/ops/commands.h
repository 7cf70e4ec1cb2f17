#pragma once
// The vestra-server command line: init, user, seed-demo, serve, backup,
// settings.

#include <string>
#include <vector>

namespace vestra {

// Runs one command; returns the process exit code.
int runCommand(const std::vector<std::string>& args);

} // namespace vestra
