#pragma once
// Restarting into the installed version: the new process is handed a descriptor of the old one
// and waits until the old process has ended before it opens the database.

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace velmoran::shell {

// "--restarted-from-fd=<n>": descriptor n, inherited, becomes readable when the old process ends.
inline constexpr std::string_view kRestartedFromFdFlag = "--restarted-from-fd=";
// The descriptor number the new process finds it under.
inline constexpr int kRestartFd = 3;

// The arguments a restarted process is started with: the app's own, without an earlier
// restart's descriptor flag, then the new flag.
std::vector<std::string> restart_arguments(const std::filesystem::path& executable,
                                           const std::vector<std::string>& app_args);

// The descriptor named by a restart flag in `args`, or -1; the flag is removed from `args`.
int take_restart_fd(std::vector<std::string>& args);

// Starts `argv` as a new process that inherits a descriptor of this one as kRestartFd.
Status spawn_restarted(const std::vector<std::string>& argv);

// Waits until the process behind `fd` has ended, at most `limit`; closes `fd`. False on time-out.
bool wait_for_previous_process(int fd, std::chrono::milliseconds limit);

}  // namespace velmoran::shell
