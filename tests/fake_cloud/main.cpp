// velmoran-fake-cloud [--port N] [--account USER:PASSWORD]...
// Runs the fake cloud server on 127.0.0.1 until interrupted, for manual and desktop tests.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fake_cloud.h"

namespace {

int usage() {
    std::fputs("usage: velmoran-fake-cloud [--port N] [--account USER:PASSWORD]...\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int port = 0;
    std::vector<velmoran::testing::FakeAccount> accounts;
    for (int i = 1; i < argc; ++i) {
        // A value must follow the option. A trailing "--port" with nothing after it fails this
        // test, matches no other branch and ends in usage().
        if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
            port = std::atoi(argv[++i]);
            if (port < 0 || port > 65535) return usage();
        } else if (std::strcmp(argv[i], "--account") == 0 && i + 1 < argc) {
            const std::string credentials = argv[++i];
            const size_t colon = credentials.find(':');
            // The split is at the first colon, so a password may hold colons: "ann:p:q" gives user
            // "ann" and password "p:q". An empty user name is refused, an empty password is
            // accepted.
            if (colon == std::string::npos || colon == 0) return usage();
            velmoran::testing::FakeAccount a;
            a.username = credentials.substr(0, colon);
            a.password = credentials.substr(colon + 1);
            a.email = a.username + "@example.com";
            a.display_name = a.username;
            a.first_name = a.username;
            a.student_code = "STU-" + a.username;
            a.mobile_no = "";
            accounts.push_back(a);
        } else {
            return usage();
        }
    }

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Threads inherit this mask, so a signal stays pending until sigwait below takes it.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // before the server's threads start

    velmoran::testing::FakeCloud cloud(port);
    if (!cloud.running()) {
        std::fprintf(stderr, "velmoran-fake-cloud: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    for (auto& a : accounts) cloud.add_account(std::move(a));
    std::printf("%s\n", cloud.base_url().c_str());
    // The process blocks next, so a piped stdout would otherwise keep the address in its buffer.
    // With port 0 this line tells the caller which port was chosen.
    std::fflush(stdout);

    int received = 0;
    sigwait(&signals, &received);
    return 0;
}
