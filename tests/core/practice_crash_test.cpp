// Saves through the headless runner, each process killed with SIGKILL at a random moment: opening,
// writing, committing or printing. Afterwards the file must be sound and every save that replied
// must be stored together with its outbox row.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "db/database.h"
#include "test_support.h"

// POSIX leaves this declaration to the program. Passing it to posix_spawn gives the child the same
// environment as the test.
extern char** environ;

namespace velmoran {
namespace {

// A run counts as replied only if the process exited with code 0 and printed a complete line; the
// body is then that line without its newline. A partial body may remain when replied is false and
// must not be used as a reply.
struct ChildRun {
    bool replied = false;
    std::string body;
};

// Starts the runner, kills it after `delay` and reads what it printed before dying.
ChildRun run_and_kill(const std::string& binary, const std::vector<std::string>& args,
                      std::chrono::microseconds delay) {
    int out[2];
    if (pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The pointers refer to the caller's strings, which outlive the spawn call. The list has to
    // end with a null pointer.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its copy of the write end, or the read loop below would wait for an
    // end of file that never comes.
    close(out[1]);
    ChildRun run;
    if (spawned != 0) {
        close(out[0]);
        return run;
    }
    std::this_thread::sleep_for(delay);
    kill(pid, SIGKILL);  // harmless when it has already exited
    int status = 0;
    // Collects the child and tells a normal exit from a kill. Reading starts only afterwards, so a
    // reply has to fit into the pipe's buffer; a larger one would block the child until it is
    // killed.
    waitpid(pid, &status, 0);
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        run.body.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    // The final newline marks the reply as complete, since a kill during printing can leave only
    // part of it in the pipe.
    run.replied =
        WIFEXITED(status) && WEXITSTATUS(status) == 0 && !run.body.empty() && run.body.back() == '\n';
    if (run.replied) run.body.pop_back();
    return run;
}

TEST(PracticeCrash, KilledSavesLeaveASoundFileAndEveryReplyStored) {
    const char* bin_dir = std::getenv("VELMORAN_TEST_BIN_DIR");
    if (bin_dir == nullptr) GTEST_SKIP() << "VELMORAN_TEST_BIN_DIR is not set";
    const std::string binary = std::string(bin_dir) + "/velmoran-invoke";
    ASSERT_EQ(access(binary.c_str(), X_OK), 0) << binary;

    testing::TempDir tmp;
    std::string student;
    {
        // Opening the store once creates the file and the student profile the saves refer to. The
        // enclosing block ends the statement, the lock and the handle before the first child
        // starts.
        auto db = db::Database::open(tmp.path());
        ASSERT_TRUE(db.ok()) << db.error();
        auto guard = (*db)->lock();
        auto stmt = guard->conn().prepare("SELECT id FROM student_profiles");
        student = *stmt->single_row()->text(0);
    }
    // The same arguments serve every round. They carry no session id, so runs are told apart by
    // the id in each reply.
    const std::string args =
        R"({"input":{"studentId":")" + student +
        R"(","lessonId":null,"layoutId":"layout-en-qwerty","startedAt":"2026-03-01T10:00:00Z",)"
        R"("durationSec":60,"grossWpm":41.5,"netWpm":40,"accuracy":97.25,"keystrokesTotal":220,)"
        R"("errorsUncorrected":1,"errorsCorrected":3}})";

    // A fresh seed each run covers more kill points over time; it is printed so a failing run can be
    // replayed with VELMORAN_CRASH_SEED.
    const char* fixed_seed = std::getenv("VELMORAN_CRASH_SEED");
    const unsigned seed = fixed_seed != nullptr ? static_cast<unsigned>(std::stoul(fixed_seed)) : std::random_device{}();
    std::cout << "practice crash seed: " << seed << std::endl;
    RecordProperty("seed", std::to_string(seed));
    SCOPED_TRACE("VELMORAN_CRASH_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    // Delays run from 0 to 40 ms. A seed fixes their sequence, though where in its work a child is
    // hit still depends on the machine's speed.
    std::uniform_int_distribution<int> delay_us(0, 40000);
    std::vector<std::string> replies;
    int killed = 0;
    for (int round = 0; round < 100; ++round) {
        ChildRun run =
            run_and_kill(binary, {"--data-dir", tmp.path().string(), "save_practice_session", args},
                         std::chrono::microseconds(delay_us(random)));
        if (run.replied) {
            replies.push_back(std::move(run.body));
        } else {
            ++killed;
        }
    }
    ASSERT_GT(replies.size() + static_cast<size_t>(killed), 20u);
    RecordProperty("replied", static_cast<int>(replies.size()));
    RecordProperty("killed", killed);

    auto db = db::Database::open(tmp.path());
    ASSERT_TRUE(db.ok()) << db.error();
    auto guard = (*db)->lock();
    const auto& conn = guard->conn();
    auto integrity = conn.prepare("PRAGMA integrity_check");
    EXPECT_EQ(*integrity->single_row()->text(0), "ok");
    for (const std::string& reply : replies) {
        // The searched text "id":" is 6 characters long, so adding 6 lands on the first character
        // of the id, which is 36 characters long.
        const size_t start = reply.find("\"id\":\"") + 6;
        const std::string id = reply.substr(start, 36);
        auto stmt = conn.prepare(
            "SELECT (SELECT COUNT(*) FROM practice_sessions WHERE id = ?1), "
            "(SELECT COUNT(*) FROM sync_queue WHERE entity_type = 'practice_session' AND entity_id = ?1 AND "
            "payload_json = ?2 AND status = 'PENDING')");
        // The first value serves both subqueries. The second is the whole reply, so the stored
        // payload must equal the printed line exactly.
        stmt->bind(1, id).bind(2, reply);
        auto row = stmt->single_row();
        EXPECT_EQ(*row->integer(0), 1) << reply;
        EXPECT_EQ(*row->integer(1), 1) << reply;
    }
    // No run is stored without its event, nor an event without its run.
    EXPECT_EQ(*conn.query_integer("SELECT COUNT(*) FROM practice_sessions p LEFT JOIN sync_queue q "
                                  "ON q.entity_id = p.id WHERE q.id IS NULL"),
              0);
    // These two joins also cover the killed rounds, whose ids the test never learned. This one
    // further requires that the outbox hold nothing but practice sessions, so opening the store
    // must queue no events of its own.
    EXPECT_EQ(*conn.query_integer("SELECT COUNT(*) FROM sync_queue q LEFT JOIN practice_sessions p "
                                  "ON q.entity_id = p.id WHERE p.id IS NULL"),
              0);
}

}  // namespace
}  // namespace velmoran
