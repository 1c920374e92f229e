/*
 * Runs whole sync passes against a fake cloud server and compares three views of each one: the
 * reply, the requests the server saw, and the rows left in sync_queue with the records they
 * describe. Most tests queue rows, bend their status or retry time by SQL, call pass() and then
 * read both sides back. Rows move from PENDING through IN_FLIGHT to SYNCED or FAILED, and a
 * restart turns interrupted rows back to PENDING. The kill test needs no server, so it works on
 * the local store and calls mark_synced directly.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include "commands/dispatch.h"
#include "store_fixture.h"
#include "sync_test_support.h"

namespace velmoran::sync {
namespace {

using velmoran::testing::CannedReply;
using velmoran::testing::Fault;
using velmoran::testing::kManifestPath;
using velmoran::testing::kPushPath;
using velmoran::testing::SyncTest;
using velmoran::testing::utc_in;

// The outbox without a server: how an item and its record are marked.
class SettlingTest : public velmoran::testing::StoreTest {};

// Being signed out is an ordinary result, not an error. Two generic events plus the typing test
// result that queue_items adds give pendingRemaining 3, and the empty request list shows that the
// check comes before the manifest pull and the device registration.
TEST_F(SyncTest, SignedOutReturnsAtOnceWithoutTouchingTheNetworkOrTheDevice) {
    queue_items(2);
    store.secret.reset();
    auto result = pass();
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result->to_reply_json(),
              R"({"pushedCount":0,"duplicateCount":0,"failedCount":0,"pendingRemaining":3,"lastSyncAt":null,)"
              "\"message\":\"Offline / Not signed in \xE2\x80\x94 local data preserved.\"}");
    EXPECT_TRUE(cloud.requests().empty());

    // A record that does not read as tokens counts as signed out too.
    store.secret = "{\"access\":1}";
    result = pass();
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->message, kSignedOutMessage);
    EXPECT_TRUE(cloud.requests().empty());
}

// Four rows are queued in a known order: entity-0, entity-1, the typing test result and the
// malformed lesson_progress event. Later checks index the server's events by that order, so
// stored[2] is the test result and stored[3] the event whose payload became {}.
TEST_F(SyncTest, PushesDueItemsOnceWithSortedEventsAndRecordsTheOutcome) {
    queue_items(2);
    {
        auto guard = db->lock();
        // A payload that is not one JSON value goes out as {}.
        ASSERT_TRUE(
            db::enqueue_sync_event(guard->conn(), {"lesson_progress", "lp-1", "UPSERT", "{\"a\":1} x"}).ok());
    }
    const auto keys = outbox_keys();
    ASSERT_EQ(keys.size(), 4u);

    auto result = pass();
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(
        result->to_reply_json(),
        R"({"pushedCount":4,"duplicateCount":0,"failedCount":0,"pendingRemaining":0,)"
        R"("lastSyncAt":"2026-01-01T00:00:00Z","message":"Synced 4 new, 0 already synced, 0 failed."})");

    // The order matters as well as the set: content is pulled first, then the device is
    // registered, and only then are events pushed, because the push carries the device id in a
    // header.
    std::vector<std::string> order;
    for (const auto& r : cloud.requests()) order.push_back(r.method + " " + r.path);
    EXPECT_EQ(order, (std::vector<std::string>{"GET /api/v1/content/manifest/",
                                               "POST /api/v1/devices/register/", "POST /api/v1/sync/push/"}));
    const auto push = cloud.requests_to(kPushPath).at(0);
    const std::string device = text("SELECT id FROM devices").value_or("");
    EXPECT_EQ(push.header("Authorization"), "Bearer " + tokens.access);
    EXPECT_EQ(push.header("X-Device-Id"), device);
    EXPECT_FALSE(cloud.requests_to(kManifestPath).at(0).header("Authorization"));
    // queue_items stores the payload with z before a and y before b, so this text matches only if
    // keys are sorted at every level. Array elements keep their order: [1.5,"x"] stays as it was.
    // Only the start of the body is compared, since three more events follow.
    const std::string first_event =
        R"({"events":[{"entityId":"entity-0","entityType":"student_profile","idempotencyKey":")" + keys[0] +
        R"(","operation":"UPDATE","payload":{"a":{"b":[1.5,"x"],"y":1},"z":0}})";
    EXPECT_EQ(push.body.substr(0, first_event.size()), first_event);
    const auto stored = cloud.stored_events();
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[2].entity_type, "typing_test_result");
    EXPECT_EQ(stored[2].entity_id, result_id);
    EXPECT_EQ(stored[3].payload, "{}");

    for (const auto& row : outbox()) {
        EXPECT_EQ(row.status, "SYNCED");
        EXPECT_EQ(row.retry_count, 0);
        EXPECT_FALSE(row.last_error);
    }
    // Settling covers two places: the outbox row and the record's own sync_status. The time the
    // reply reports is stored on the device row too.
    EXPECT_EQ(text("SELECT sync_status FROM typing_test_results WHERE id = '" + result_id + "'"), "synced");
    EXPECT_EQ(text("SELECT last_sync_at FROM devices"), "2026-01-01T00:00:00Z");

    // Nothing is due any more: no second push.
    cloud.clear_requests();
    result = pass();
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->message, kNothingDueMessage);
    // The time in the reply belongs to a pass that pushed something, so it is absent here although
    // the previous pass has just stored one in devices.
    EXPECT_FALSE(result->lastSyncAt);
    EXPECT_TRUE(cloud.requests_to(kPushPath).empty());
    // Synced rows stay in the table, so neither the row count nor the pending count can stand for
    // the other.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sync_queue"), 4);
}

// Row 1 is not due for ten minutes, and row 2 became due a second ago. That leaves rows 2 to 51,
// exactly 50 due rows, which fill one batch. The remaining count of 1 is row 1: a failure still
// waiting counts as pending.
TEST_F(SyncTest, TakesFiftyOldestDueItemsAndLeavesNotYetDueFailuresAlone) {
    queue_items(50);  // 51 rows with the test result
    exec("UPDATE sync_queue SET status = 'FAILED', retry_count = 2, next_retry_at = '" + utc_in(600) +
         "' WHERE id = 1");
    exec("UPDATE sync_queue SET status = 'FAILED', retry_count = 1, next_retry_at = '" + utc_in(-1) +
         "' WHERE id = 2");
    auto result = pass();
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result->pushedCount, 50u);
    EXPECT_EQ(result->pendingRemaining, 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sync_queue WHERE status = 'SYNCED' AND id BETWEEN 2 AND 51"), 50);
    EXPECT_EQ(text("SELECT status FROM sync_queue WHERE id = 1"), "FAILED");
    // A synced row keeps its retry count and time.
    EXPECT_EQ(count("SELECT retry_count FROM sync_queue WHERE id = 2"), 1);
}

// Both rows are 30 minutes from their next try. The default pass leaves them alone and still
// reports 2 pending, while Retry::Now ignores next_retry_at and sends them.
TEST_F(SyncTest, APassTheStudentAsksForTriesFailuresBeforeTheirRetryTime) {
    // Back online after a while: the failures wait minutes for their next try.
    queue_items(1);
    exec("UPDATE sync_queue SET status = 'FAILED', retry_count = 5, next_retry_at = '" + utc_in(1800) + "'");
    auto background = pass();
    ASSERT_TRUE(background.ok()) << background.error();
    EXPECT_EQ(background->message, kNothingDueMessage);
    EXPECT_EQ(background->pendingRemaining, 2);

    auto asked =
        sync::run_sync_pass(*db, "0.1.62", store, velmoran::testing::short_sync_timeouts(), sync::Retry::Now);
    ASSERT_TRUE(asked.ok()) << asked.error();
    EXPECT_EQ(asked->message, "Synced 2 new, 0 already synced, 0 failed.");
    EXPECT_EQ(asked->pendingRemaining, 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sync_queue WHERE status = 'SYNCED'"), 2);
}

// Selection and sending use different orders. There are 51 rows for 50 places: the new row must
// get one, so one early failure is left over. If rows were chosen by id alone, the 50 failures
// would fill the batch and could hold the new row back each time.
TEST_F(SyncTest, APassTheStudentAsksForSendsNewRowsAheadOfABatchOfEarlyFailures) {
    queue_items(49);  // 50 rows with the test result, all refused a moment ago
    exec("UPDATE sync_queue SET status = 'FAILED', retry_count = 1, next_retry_at = '" + utc_in(5) + "'");
    queue_items(0);  // a new record after them
    const auto asked =
        sync::run_sync_pass(*db, "0.1.62", store, velmoran::testing::short_sync_timeouts(), sync::Retry::Now);
    ASSERT_TRUE(asked.ok()) << asked.error();
    EXPECT_EQ(asked->pushedCount, 50u);
    EXPECT_EQ(text("SELECT status FROM sync_queue ORDER BY id DESC LIMIT 1"), "SYNCED");
    EXPECT_EQ(asked->pendingRemaining, 1);
    // The batch still goes out oldest first: a record's changes arrive in the order they were made.
    const auto stored = cloud.stored_events();
    ASSERT_EQ(stored.size(), 50u);
    EXPECT_EQ(stored.front().entity_id, "entity-0");
    EXPECT_EQ(stored.back().entity_type, "typing_test_result");
}

// The delay is 5 * 3^n seconds, capped at 1800: n = 5 gives 1215, while n = 6 would give 3645 and
// is cut to 1800. Negative counts are treated as 0, and a count as large as 1000 must reach the
// cap without overflowing.
TEST_F(SyncTest, RetryDelayGrowsThreefoldUpToHalfAnHour) {
    const std::vector<std::pair<int64_t, int64_t>> table{
        {-3, 5}, {0, 5}, {1, 15}, {2, 45}, {3, 135}, {4, 405}, {5, 1215}, {6, 1800}, {7, 1800}, {1000, 1800}};
    for (const auto& [n, seconds] : table) EXPECT_EQ(retry_delay_seconds(n), seconds) << n;

    queue_items(0);
    exec("UPDATE sync_queue SET retry_count = 6");
    SyncQueueItem item;
    item.id = 1;
    item.retry_count = 6;
    // The time is computed inside mark_failed, so it is bracketed by the same offset taken just
    // before and just after. Counts 6 and 7 both give 1800 seconds, so the bracket holds whichever
    // one the delay is based on. The comparison is between strings and relies on these UTC texts
    // sorting in time order.
    const std::string before = utc_in(1800);
    ASSERT_TRUE(mark_failed(*db, {item}, "Rejected by server").ok());
    const std::string after = utc_in(1800);
    const auto row = outbox().at(0);
    EXPECT_EQ(row.status, "FAILED");
    EXPECT_EQ(row.retry_count, 7);
    EXPECT_EQ(row.last_error, "Rejected by server");
    ASSERT_TRUE(row.next_retry_at);
    EXPECT_LE(before, *row.next_retry_at);
    EXPECT_GE(after, *row.next_retry_at);
}

// With nothing to push, the pass still pulls content and registers the device. The three passes
// here see no new content, a manifest with some unusable entries, and a refused manifest.
TEST_F(SyncTest, EmptyOutboxReportsPulledContentOnlyWhenItCommitted) {
    auto result = pass();
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result->message, kNothingDueMessage);
    EXPECT_EQ(count("SELECT COUNT(*) FROM devices"), 1);
    EXPECT_EQ(cloud.requests_to("/api/v1/devices/register/").size(), 1u);

    // 3 lessons (one with a course that does not exist) and 2 passages (one with a blank id).
    const std::string lesson =
        R"({"id":"L%","courseId":"course-en-foundation","title":"T","lessonType":"drill",)"
        R"("targetKeysJson":"[]","contentText":"asdf","minAccuracy":90,"minWpm":10,)"
        R"("sortOrder":99,"version":1})";
    // Fills the template by replacing its two placeholders; the lengths 2 and 20 are those of "L%"
    // and "course-en-foundation" and must change with them.
    auto lesson_n = [&](const std::string& n, const std::string& course) {
        std::string l = lesson;
        l.replace(l.find("L%"), 2, "remote-lesson-" + n);
        l.replace(l.find("course-en-foundation"), 20, course);
        return l;
    };
    const std::string passage_body =
        R"(,"title":"P","language":"en","category":"general","difficulty":"easy",)"
        R"("contentText":"text","wordCount":1,"version":1})";
    cloud.set_content_manifest(R"({"lessons":[)" + lesson_n("1", "course-en-foundation") + "," +
                               lesson_n("2", "course-en-foundation") + "," + lesson_n("3", "no-such-course") +
                               R"(],"passages":[{"id":"remote-passage")" + passage_body +
                               R"(,{"id":" \u00a0")" + passage_body + "]}");
    result = pass();
    ASSERT_TRUE(result.ok()) << result.error();
    // The message counts the entries the manifest offered, 3 and 2, not the rows stored, which are
    // 2 and 1. An entry that cannot be stored does not stop the others from being committed.
    EXPECT_EQ(result->message,
              "All local records are already synchronized. Synced 3 lessons & 2 passages from portal.");
    EXPECT_EQ(count("SELECT COUNT(*) FROM lessons WHERE id LIKE 'remote-lesson-%'"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM passages WHERE id = 'remote-passage'"), 1);

    // A refused manifest is passed over silently and the pass goes on.
    cloud.reply_always(kManifestPath, CannedReply{.status = 404, .body = "{}"});
    result = pass();
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result->message, kNothingDueMessage);
}

// An SQL function that ends the process from inside a running statement. SIGKILL cannot be caught,
// so no destructor or rollback code runs and the database file is left just as a real kill would
// leave it.
void kill_this_process(sqlite3_context*, int, sqlite3_value**) { raise(SIGKILL); }

// A process killed between marking an outbox item and marking its record: both or neither are
// marked, so the item is due again after a restart and the record cannot stay 'pending' for ever.
TEST_F(SettlingTest, AKillBetweenTheItemAndItsRecordLeavesBothUnmarked) {
    typing_tests::SaveTypingTestResultInput input;
    input.studentId = guest();
    input.layoutId = "layout-en-qwerty";
    input.startedAt = "2026-03-01T09:00:00Z";
    input.durationSec = 60;
    auto saved = typing_tests::save_result(db(), input);
    ASSERT_TRUE(saved.ok()) << saved.error();
    SyncQueueItem item;
    // The count helper simply reads one integer, here the id of the outbox row that save_result
    // queued for this record.
    item.id = count("SELECT id FROM sync_queue WHERE entity_id = '" + saved->id + "'");
    item.entity_type = "typing_test_result";
    item.entity_id = saved->id;

    // The temporary trigger exists only on the child's connection, so the parent can settle the
    // same record later. If the trigger never fired, the child would reach _exit(0) and the test
    // would fail, because only death by SIGKILL is accepted.
    EXPECT_EXIT(
        {
            // The child has a connection of its own, as the killed process had.
            auto child = db::Database::open(tmp_.path());
            if (!child) _exit(1);
            {
                auto guard = (*child)->lock();
                sqlite3_create_function(guard->conn().raw(), "kill_this_process", 0, SQLITE_UTF8, nullptr,
                                        kill_this_process, nullptr, nullptr);
                if (!guard->conn()
                         .execute_batch("CREATE TEMP TRIGGER killed BEFORE UPDATE OF sync_status ON "
                                        "typing_test_results BEGIN SELECT kill_this_process(); END;")
                         .ok())
                    _exit(1);
            }
            (void)mark_synced(**child, item);
            _exit(0);
        },
        ::testing::KilledBySignal(SIGKILL), "");

    const std::string record = "SELECT sync_status FROM typing_test_results WHERE id = '" + saved->id + "'";
    const std::string outbox = "SELECT status FROM sync_queue WHERE id = " + std::to_string(item.id);
    EXPECT_EQ(text(outbox), "PENDING");
    EXPECT_EQ(text(record), "pending");
    // The next pass settles both.
    ASSERT_TRUE(mark_synced(db(), item).ok());
    EXPECT_EQ(text(outbox), "SYNCED");
    EXPECT_EQ(text(record), "synced");
}

// A record's flag that fails is passed over, unless the engine rolled the whole settling back on its
// own: then nothing of it may be kept, or the marks after it would be saved one by one behind a
// failed pass.
TEST_F(SyncTest, AFailingRecordFlagNeverLeavesTheOutcomeHalfWritten) {
    // One way for the record's flag to fail: the kind of RAISE, whether the pass as a whole
    // succeeds, and the status expected on this round's outbox rows.
    struct Case {
        const char* raise;
        bool pass_ok;
        const char* outbox_status;
    };
    // RAISE(ROLLBACK) ends the whole transaction, so the pass must fail and its rows stay
    // IN_FLIGHT. RAISE(ABORT) undoes only the failing statement and keeps the transaction open, so
    // the outbox rows can still be committed as SYNCED.
    for (const Case& c : {Case{"ROLLBACK", false, "IN_FLIGHT"}, Case{"ABORT", true, "SYNCED"}}) {
        SCOPED_TRACE(c.raise);
        // Rows from earlier rounds are skipped when checking. Each round adds three: a generic
        // event, the test result whose flag fails, and an event after it. That last row shows
        // whether marking went on outside the transaction once it had been rolled back.
        const size_t settled = outbox().size();
        queue_items(1);
        {
            auto guard = db->lock();
            ASSERT_TRUE(
                db::enqueue_sync_event(guard->conn(), {"student_profile", "after", "UPDATE", "{}"}).ok());
            ASSERT_TRUE(guard->conn()
                            .execute_batch("CREATE TEMP TRIGGER flag BEFORE UPDATE OF sync_status ON "
                                           "typing_test_results WHEN NEW.id = '" +
                                           result_id + "' BEGIN SELECT RAISE(" + c.raise +
                                           ", 'disk full'); END;")
                            .ok());
        }

        auto result = pass();
        EXPECT_EQ(result.ok(), c.pass_ok);
        if (!result) {
            EXPECT_EQ(result.error(), "Failed to mark SYNCED: disk full");
        }
        const auto rows = outbox();
        ASSERT_EQ(rows.size(), settled + 3);
        for (size_t i = settled; i < rows.size(); ++i) EXPECT_EQ(rows[i].status, c.outbox_status) << i;
        const std::string flag = "SELECT sync_status FROM typing_test_results WHERE id = '" + result_id + "'";
        EXPECT_EQ(text(flag), "pending");
        {
            auto guard = db->lock();
            // The trigger is bound to this round's result_id and lives as long as the connection,
            // so the next round could not create one of the same name without this drop.
            ASSERT_TRUE(guard->conn().execute_batch("DROP TRIGGER flag").ok());
        }
    }
    // What was left in flight goes out again after a restart, and the server holds everything once.
    restart();
    auto result = pass();
    ASSERT_TRUE(result.ok()) << result.error();
    // The first round's events had reached the server before marking them failed, so this pass
    // sends them a second time. The check over all six keys shows that their idempotency keys kept
    // them from being stored twice.
    expect_server_holds_each_once(outbox_keys());
    for (const auto& row : outbox()) EXPECT_EQ(row.status, "SYNCED");
}

// A lone surrogate escape in pulled content refuses the whole manifest: nothing of it is stored, and
// the lesson and passage lists keep working for every student.
TEST_F(SyncTest, AManifestWithALoneSurrogateIsRefusedAndTheListsStillWork) {
    // Totals are compared before and after, rather than looking for the two remote ids, so any row
    // the manifest managed to add would show.
    const int64_t lessons_before = count("SELECT COUNT(*) FROM lessons");
    const int64_t passages_before = count("SELECT COUNT(*) FROM passages");
    const std::string lesson =
        R"({"id":"remote-lesson","courseId":"course-en-foundation","title":"Lesson \udc00","lessonType":"drill",)"
        R"("targetKeysJson":"[]","contentText":"asdf","minAccuracy":90,"minWpm":10,"sortOrder":99,"version":1})";
    const std::string passage =
        R"({"id":"remote-passage","title":"\udfff","language":"en","category":"general","difficulty":"easy",)"
        R"("contentText":"text","wordCount":1,"version":1})";
    cloud.set_content_manifest(R"({"lessons":[)" + lesson + R"(],"passages":[)" + passage + "]}");
    auto result = pass();
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result->message, kNothingDueMessage);
    EXPECT_EQ(count("SELECT COUNT(*) FROM lessons"), lessons_before);
    EXPECT_EQ(count("SELECT COUNT(*) FROM passages"), passages_before);

    // The lists are read through the dispatcher, as the app reads them, because a badly encoded
    // title would only show up when a reply is built from the stored rows.
    commands::AppContext app;
    app.database = db.get();
    const auto lessons = commands::dispatch(app, "list_lessons_with_progress", R"({"studentId":")" + guest + "\"}");
    EXPECT_TRUE(lessons.ok) << lessons.body;
    const auto passages = commands::dispatch(app, "list_passages", "{}");
    EXPECT_TRUE(passages.ok) << passages.body;
}

}  // namespace
}  // namespace velmoran::sync
