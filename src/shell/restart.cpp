/*
 * Passes a handle on the running process to its successor, so that the successor can tell when the
 * old process is gone. The old process builds the new argument list and spawns it with a pidfd of
 * itself placed at kRestartFd. The new process takes the flag out of its arguments and polls that
 * descriptor. Nothing is sent through it: the kernel marks a pidfd readable when its process ends.
 */
#include "shell/restart.h"

#include <glib.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

namespace velmoran::shell {

std::vector<std::string> restart_arguments(const std::filesystem::path& executable,
                                           const std::vector<std::string>& app_args) {
    std::vector<std::string> argv{executable.string()};
    for (const std::string& arg : app_args) {
        if (!arg.starts_with(kRestartedFromFdFlag)) argv.push_back(arg);
    }
    argv.push_back(std::string(kRestartedFromFdFlag) + std::to_string(kRestartFd));
    return argv;
}

int take_restart_fd(std::vector<std::string>& args) {
    int fd = -1;
    for (auto it = args.begin(); it != args.end();) {
        if (!it->starts_with(kRestartedFromFdFlag)) {
            ++it;
            continue;
        }
        const std::string_view number = std::string_view(*it).substr(kRestartedFromFdFlag.size());
        int value = -1;
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
        // The whole text must be a number above 2, which keeps the standard streams out: "3" gives
        // 3, while "3x", "2" and an empty text leave fd as it was. A flag is erased even when its
        // number is refused.
        if (error == std::errc() && end == number.data() + number.size() && value > 2) fd = value;
        it = args.erase(it);
    }
    return fd;
}

Status spawn_restarted(const std::vector<std::string>& argv) {
    // A descriptor of this very process: no process started later can ever take its place.
    const int self = static_cast<int>(::syscall(SYS_pidfd_open, ::getpid(), 0));
    if (self < 0) return fail(std::string("Failed to restart: ") + std::strerror(errno));
    std::vector<char*> raw;
    raw.reserve(argv.size() + 1);
    // GLib takes the argument vector as char** but does not write to it.
    for (const std::string& arg : argv) raw.push_back(const_cast<char*>(arg.c_str()));  // NOLINT(cppcoreguidelines-pro-type-const-cast)
    raw.push_back(nullptr);
    const gint source_fds[] = {self};
    const gint target_fds[] = {kRestartFd};
    GError* error = nullptr;
    // The child gets self duplicated onto kRestartFd, so the parent's own copy can be closed
    // whatever the outcome.
    const gboolean started = g_spawn_async_with_pipes_and_fds(
        nullptr, raw.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, -1, -1, -1, source_fds, target_fds, 1,
        nullptr, nullptr, nullptr, nullptr, &error);
    ::close(self);
    if (!started) {
        std::string text = std::string("Failed to restart: ") + error->message;
        g_error_free(error);
        return fail(text);
    }
    return {};
}

bool wait_for_previous_process(int fd, std::chrono::milliseconds limit) {
    pollfd entry{fd, POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int ready = 0;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // The time left is worked out anew after each interrupting signal, so signals cannot
        // stretch the limit. It is held at 0 because poll takes a negative timeout as endless.
        ready = ::poll(&entry, 1, static_cast<int>(std::max<int64_t>(left.count(), 0)));
        if (ready >= 0 || errno != EINTR) break;
    }
    ::close(fd);
    return ready > 0;
}

}  // namespace velmoran::shell
