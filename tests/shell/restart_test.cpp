#include "shell/restart.h"

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "update_test_support.h"

namespace velmoran::shell {
namespace {

TEST(Restart, ArgumentsKeepTheAppsOwnAndCarryOneDescriptorFlag) {
    EXPECT_EQ(restart_arguments("/home/a/app/current/bin/velmoran-typing-tutor",
                                {"--automation", "--restarted-from-fd=3", "x"}),
              (std::vector<std::string>{"/home/a/app/current/bin/velmoran-typing-tutor", "--automation", "x",
                                        "--restarted-from-fd=3"}));

    struct Case {
        std::vector<std::string> args;
        int fd;
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {{}, -1, {}},
        {{"--automation"}, -1, {"--automation"}},
        {{"--restarted-from-fd=3", "--automation"}, 3, {"--automation"}},
        {{"--restarted-from-fd=17"}, 17, {}},
        // Not a descriptor a restart hands over: dropped, and nothing is waited for.
        {{"--restarted-from-fd=2"}, -1, {}},
        {{"--restarted-from-fd=x"}, -1, {}},
        {{"--restarted-from-fd="}, -1, {}},
        {{"--restarted-from-fd=3x"}, -1, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        EXPECT_EQ(take_restart_fd(args), c.fd) << (c.args.empty() ? "" : c.args.front());
        EXPECT_EQ(args, c.left);
    }
}

TEST(Restart, TheNewProcessGetsADescriptorOfTheOldOne) {
    velmoran::testing::TempDir dir;
    const auto out = dir.path() / "fdinfo";
    ASSERT_TRUE(spawn_restarted({"/bin/sh", "-c", "cat /proc/self/fdinfo/3 > '" + out.string() + "'",
                                 "--restarted-from-fd=3"})
                    .ok());
    std::string info;
    for (int i = 0; i < 500 && info.find("Pid:") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        info = velmoran::testing::read_file(out);
    }
    EXPECT_NE(info.find("Pid:\t" + std::to_string(::getpid()) + "\n"), std::string::npos) << info;

    auto missing = spawn_restarted({"/nonexistent/velmoran-typing-tutor"});
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().starts_with("Failed to restart: ")) << missing.error();
}

TEST(Restart, WaitsUntilTheOldProcessHasEnded) {
    // The child runs until the test closes the pipe's writing end.
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(gate[1]);
        char byte = 0;
        while (::read(gate[0], &byte, 1) > 0) {
        }
        ::_exit(0);
    }
    ::close(gate[0]);
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    ASSERT_GE(fd, 0);
    // While it runs, the wait does not return early (each wait closes the descriptor it is given).
    EXPECT_FALSE(wait_for_previous_process(::dup(fd), std::chrono::milliseconds(200)));
    ::close(gate[1]);
    EXPECT_TRUE(wait_for_previous_process(fd, std::chrono::seconds(20)));
    // The child has ended, not merely been waited for a while.
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, WNOHANG), child);

    // A process that goes on: the wait gives up at its limit.
    const int self = static_cast<int>(::syscall(SYS_pidfd_open, ::getpid(), 0));
    EXPECT_FALSE(wait_for_previous_process(self, std::chrono::milliseconds(50)));
}

}  // namespace
}  // namespace velmoran::shell
