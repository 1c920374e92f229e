// Push faults against the fake cloud server. After each: the outbox states and retry times are as
// the fault demands, a pass right away pushes nothing early, and after a restart and the retry
// delay a healthy server ends up holding every outbox row exactly once.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <thread>

#include "json/parse.h"
#include "json/writer.h"
#include "sync_test_support.h"

namespace velmoran::sync {
namespace {

using velmoran::testing::CannedReply;
using velmoran::testing::Fault;
using velmoran::testing::kManifestPath;
using velmoran::testing::kPastTimeout;
using velmoran::testing::kPushPath;
using velmoran::testing::SyncTest;
using velmoran::testing::utc_in;

// The expected states and messages below are written for exactly four rows, such as "ISSS" with
// one letter per row or "Synced 3 new, 0 already synced, 1 failed.". A change here means changing
// those texts and the literal 4s in the parameterized test too.
constexpr int kGenericItems = 3;  // plus one typing test result: four outbox rows

// Passes the server's own reply through a change of its `results`.
CannedReply rewrite_results(std::function<void(std::vector<json::Value>&)> change) {
    // The change works on parsed results and the body is then written anew, so what leaves here is
    // well-formed JSON. A body that does not parse goes through untouched. One that does parse
    // must have a `results` member, because its lookup is dereferenced without a check.
    return {.fault = Fault::RewriteBody, .rewrite = [change](const std::string& body) {
                auto value = json::parse_text(body);
                if (!value) return body;
                json::Value copy = *value;
                std::vector<json::Value> results = copy.find("results")->items;
                change(results);
                copy.set("results", json::Value::array(std::move(results)));
                return json::to_sorted_text(copy);
            }};
}

// Unlike rewrite_results this edits the raw text, so it can produce bodies that are cut short,
// doubled or not JSON at all.
CannedReply rewrite_text(std::function<std::string(std::string)> change) {
    return {.fault = Fault::RewriteBody,
            .rewrite = [change](const std::string& body) { return change(body); }};
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a `to` that contains `from` is not replaced
    // again. `from` must not be empty, since an empty text is found at every position and the loop
    // would not end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// A null `error` is written as an explicit JSON null; the member is not left out.
json::Value result_item(const std::string& key, const std::string& status, const char* error) {
    json::Value item = json::Value::object();
    item.set("idempotencyKey", json::Value::of(key));
    item.set("status", json::Value::of(status));
    item.set("error", error != nullptr ? json::Value::of(error) : json::Value::null());
    return item;
}

// The cases fill this struct by position, so the order of the fields is part of every entry in
// fault_cases(): a new field belongs at the end, or all entries have to change.
struct FaultCase {
    std::string name;
    // Sets the fault: a canned push reply, or another server for the account.
    std::function<CannedReply(const std::string& base)> push_reply;
    // Used with an empty `push_reply`: the account is pointed at an address other than the fake
    // server's, so there is no reply to can.
    bool unreachable_server = false;
    // The pass's message, or its error text when `fails` is set.
    std::string text;
    // Tells an error returned by pass() from a pass that succeeds and reports failed items. An
    // HTTP 500 is of the second kind: the pass is ok and its message carries the failure.
    bool fails = false;
    // Row states in outbox order ('S'ynced, 'F'ailed, 'I'n flight); one letter stands for all rows.
    std::string states;
    std::string last_error;  // of every FAILED row
};

// Test names show the case, not its bytes.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

std::string status_case_name(int code) { return "Status" + std::to_string(code); }

// The cases fall into four groups. An error status fails every row and schedules a retry. A reply
// that cannot be read makes the pass itself fail and leaves the rows in flight. A readable reply
// with altered results settles each row by its own result. A request that gets no reply at all
// fails every row as unreachable.
std::vector<FaultCase> fault_cases() {
    std::vector<FaultCase> cases;
    const std::string push_url = "/api/v1/sync/push/";
    // The parenthesis stays open here; each use appends the address and closes it.
    const std::string unreachable = "Server unreachable: error sending request for url (";

    cases.push_back({"UnreachableServer", nullptr, true, unreachable + "http://127.0.0.1:1" + push_url + ")",
                     false, "F", unreachable + "http://127.0.0.1:1" + push_url + ")"});
    // The code and its reason phrase both appear in the message. 599 has no registered phrase,
    // hence the placeholder text. 302 is in the list because a redirect has to settle as a failure
    // like the rest.
    const std::vector<std::pair<int, std::string>> statuses{{302, "302 Found"},
                                                            {400, "400 Bad Request"},
                                                            {401, "401 Unauthorized"},
                                                            {403, "403 Forbidden"},
                                                            {404, "404 Not Found"},
                                                            {408, "408 Request Timeout"},
                                                            {409, "409 Conflict"},
                                                            {413, "413 Payload Too Large"},
                                                            {422, "422 Unprocessable Entity"},
                                                            {429, "429 Too Many Requests"},
                                                            {500, "500 Internal Server Error"},
                                                            {502, "502 Bad Gateway"},
                                                            {503, "503 Service Unavailable"},
                                                            {504, "504 Gateway Timeout"},
                                                            {599, "599 <unknown status code>"}};
    for (const auto& [code, text] : statuses) {
        // A plain int for the lambda to capture; before C++20 a structured binding could not be
        // captured.
        const int status = code;
        cases.push_back({status_case_name(code),
                         [status](const std::string&) {
                             // The body's text appears in neither the message nor last_error: both
                             // are expected to hold the status line alone.
                             return CannedReply{.status = status, .body = "{\"detail\":\"no\"}"};
                         },
                         false, "Sync failed with HTTP " + text, false, "F",
                         "Sync failed with HTTP " + text});
    }
    // Expects the same as Status500: once the status says failure, a body that never completes
    // must not change the outcome. With status 200 the same stall does matter, see
    // BodyStallsPastTimeout.
    cases.push_back({"Status500WithStalledBody",
                     [](const std::string&) {
                         return CannedReply{
                             .status = 500, .fault = Fault::StallInBody, .stall = kPastTimeout};
                     },
                     false, "Sync failed with HTTP 500 Internal Server Error", false, "F",
                     "Sync failed with HTTP 500 Internal Server Error"});

    // Shared by the cases whose reply cannot be read. The client then does not know which items
    // the server took, so the rows are neither synced nor failed: they stay IN_FLIGHT with no
    // retry counted, and a restart releases them.
    const std::string invalid = "Invalid sync push response: error decoding response body";
    cases.push_back(
        {"MalformedBody",
         [](const std::string&) { return rewrite_text([](std::string) { return "{\"results\":[{"; }); },
         false, invalid, true, "I", ""});
    // The reply is complete and valid up to the extra character, so a reader that stopped after
    // the first JSON value would wrongly take it. SecondJsonValue checks the same rule with two
    // whole documents in a row.
    cases.push_back({"TrailingGarbage",
                     [](const std::string&) { return rewrite_text([](std::string b) { return b + " x"; }); },
                     false, invalid, true, "I", ""});
    cases.push_back({"SecondJsonValue",
                     [](const std::string&) { return rewrite_text([](std::string b) { return b + b; }); },
                     false, invalid, true, "I", ""});
    cases.push_back({"EmptyBody",
                     [](const std::string&) { return rewrite_text([](std::string) { return ""; }); }, false,
                     invalid, true, "I", ""});
    // Field names match by exact case. The renamed member counts as unknown, which leaves the
    // required idempotencyKey missing and makes the whole reply unreadable.
    cases.push_back({"MisCasedFieldName",
                     [](const std::string&) {
                         return rewrite_text([](std::string b) {
                             return replace_all(b, "idempotencyKey", "IdempotencyKey");
                         });
                     },
                     false, invalid, true, "I", ""});
    // The status arrives and only the body stalls, so this counts as an invalid response.
    // StallPastTimeout, where no status arrives, counts as an unreachable server and fails the
    // rows.
    cases.push_back({"BodyStallsPastTimeout",
                     [](const std::string&) {
                         return CannedReply{
                             .status = 200, .fault = Fault::StallInBody, .stall = kPastTimeout};
                     },
                     false, invalid, true, "I", ""});

    // Drops the answer for the first row only. That row stays in flight and is missing from all
    // three counts, so the message adds up to 3 although four rows were pushed.
    cases.push_back({"ResultOmitted",
                     [](const std::string&) { return rewrite_results([](auto& r) { r.erase(r.begin()); }); },
                     false, "Synced 3 new, 0 already synced, 0 failed.", false, "ISSS", ""});
    // A readable reply that answers nothing is no error: the pass succeeds with zero counts and
    // all four rows stay in flight.
    cases.push_back({"NoResults",
                     [](const std::string&) { return rewrite_results([](auto& r) { r.clear(); }); }, false,
                     "Synced 0 new, 0 already synced, 0 failed.", false, "I", ""});
    // Six results come back for four rows. Row 0 meets the refusal put in front before its own
    // acceptance and fails with "Payload refused". Row 3 meets its acceptance before the refusal
    // added at the end and stays synced. Each key is counted once, which gives 3 new and 1 failed.
    cases.push_back({"RepeatedKeyFirstDecides",
                     [](const std::string&) {
                         return rewrite_results([](auto& r) {
                             // The key has to be a copy: the insert below moves the elements, so a
                             // reference into the first one would no longer hold.
                             const std::string key = r.front().find("idempotencyKey")->string;
                             r.insert(r.begin(), result_item(key, "rejected", "Payload refused"));
                             r.push_back(
                                 result_item(r.back().find("idempotencyKey")->string, "rejected", nullptr));
                         });
                     },
                     false, "Synced 3 new, 0 already synced, 1 failed.", false, "FSSS", "Payload refused"});
    // A result whose key is not in the batch must change neither the rows nor the counts, so this
    // refusal does not show up as a failure.
    cases.push_back({"UnknownKeysIgnored",
                     [](const std::string&) {
                         return rewrite_results(
                             [](auto& r) { r.push_back(result_item("not-ours", "rejected", "x")); });
                     },
                     false, "Synced 4 new, 0 already synced, 0 failed.", false, "S", ""});
    // Statuses match by exact case too, and one that is not recognised counts as a refusal, not as
    // an unreadable reply. The reply is otherwise unchanged, so the error stored is the constant
    // kRejectedByServer.
    cases.push_back({"MisCasedStatusIsARejection",
                     [](const std::string&) {
                         return rewrite_text(
                             [](std::string b) { return replace_all(b, "\"accepted\"", "\"Accepted\""); });
                     },
                     false, "Synced 0 new, 0 already synced, 4 failed.", false, "F", kRejectedByServer});
    cases.push_back({"EmptyErrorTextIsKept",
                     [](const std::string&) {
                         return rewrite_results([](auto& r) {
                             for (auto& item : r)
                                 item = result_item(item.find("idempotencyKey")->string, "bad", "");
                         });
                     },
                     false, "Synced 0 new, 0 already synced, 4 failed.", false, "F", ""});
    // Keys are compared exactly. The upper-cased ones match no row, so four "accepted" results
    // sync nothing and the rows stay in flight as if they had not been answered.
    cases.push_back({"MisCasedKeyValues",
                     [](const std::string&) {
                         return rewrite_results([](auto& r) {
                             for (auto& item : r) {
                                 std::string key = item.find("idempotencyKey")->string;
                                 // The cast to unsigned char is needed because std::toupper is
                                 // undefined for negative values other than EOF, and a plain char
                                 // may be negative.
                                 for (char& c : key)
                                     c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                                 item = result_item(key, "accepted", nullptr);
                             }
                         });
                     },
                     false, "Synced 0 new, 0 already synced, 0 failed.", false, "I", ""});

    // This case and the two after it leave the text empty. Their message holds the fake server's
    // address, which does not exist yet when the cases are built, so the test fills it in.
    cases.push_back({"StallPastTimeout",
                     [](const std::string&) {
                         return CannedReply{.fault = Fault::StallBeforeReply, .stall = kPastTimeout};
                     },
                     false, "", false, "F", ""});
    cases.push_back({"ClosedConnection",
                     [](const std::string&) { return CannedReply{.fault = Fault::CloseConnection}; }, false,
                     "", false, "F", ""});
    // The client sees the same failure as with a closed connection and will push the rows again,
    // although the server may already hold them. The final exactly-once check is what catches a
    // duplicate here.
    cases.push_back({"LostReplyAfterStoring",
                     [](const std::string&) { return CannedReply{.fault = Fault::LoseReply}; }, false, "",
                     false, "F", ""});
    return cases;
}

class PushFault : public SyncTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(PushFault, SettlesAsTheFaultDemandsAndDeliversEverythingOnceLater) {
    const FaultCase& c = GetParam();
    queue_items(kGenericItems);
    // Taken before the first pass, so the check at the end looks for the very keys that were
    // queued, whatever the fault and the restart did in between.
    const std::vector<std::string> keys = outbox_keys();
    ASSERT_EQ(keys.size(), 4u);

    // Faults for the failing cases whose message names the fake server's own address.
    std::string expected_text = c.text;
    std::string expected_error = c.last_error;
    // An empty text is the sign for a message that has to be built here, from base_url() of the
    // running fake server. The message and each row's last_error are then the same text.
    if (expected_text.empty() && c.states == "F") {
        expected_text =
            "Server unreachable: error sending request for url (" + cloud.base_url() + kPushPath + ")";
        expected_error = expected_text;
    }
    // Has to come before the pass; use_server() further down points the account back at the fake
    // server.
    if (c.unreachable_server) use_server("http://127.0.0.1:1");
    // Every push request gets the fault, so a client's own resend meets it too.
    if (c.push_reply) cloud.reply_always(kPushPath, c.push_reply(cloud.base_url()));

    // Taken on both sides of the pass, so the retry time lies between the two wherever in the pass
    // a row is marked. The times are compared as text, which works only while utc_in() and the
    // outbox use one format that sorts by time.
    const std::string earliest_retry = utc_in(5);
    auto result = pass();
    const std::string latest_retry = utc_in(5);
    if (c.fails) {
        ASSERT_FALSE(result.ok()) << result->to_reply_json();
        EXPECT_EQ(result.error(), expected_text);
    } else {
        ASSERT_TRUE(result.ok()) << result.error();
        EXPECT_EQ(result->message, expected_text);
        // Only the all-failed cases are checked by count; the mixed ones have their counts in the
        // message compared above.
        if (c.states == "F") {
            EXPECT_EQ(result->failedCount, 4u);
        }
    }

    const auto rows = outbox();
    ASSERT_EQ(rows.size(), 4u);
    for (size_t i = 0; i < rows.size(); ++i) {
        const char state = c.states.size() == 1 ? c.states[0] : c.states[i];
        const auto& row = rows[i];
        SCOPED_TRACE("row " + std::to_string(i));
        switch (state) {
            case 'S':
                EXPECT_EQ(row.status, "SYNCED");
                EXPECT_FALSE(row.last_error);
                break;
            // No retry time is set, so waiting alone does not make such a row due. It takes the
            // restart below to release it.
            case 'I':
                EXPECT_EQ(row.status, "IN_FLIGHT");
                EXPECT_EQ(row.retry_count, 0);
                EXPECT_FALSE(row.next_retry_at);
                break;
            // One failed pass counts as one retry. The presence of next_retry_at is asserted
            // before the two comparisons dereference it.
            case 'F':
                EXPECT_EQ(row.status, "FAILED");
                EXPECT_EQ(row.retry_count, 1);
                EXPECT_EQ(row.last_error, expected_error);
                ASSERT_TRUE(row.next_retry_at);
                EXPECT_LE(earliest_retry, *row.next_retry_at);
                EXPECT_GE(latest_retry, *row.next_retry_at);
                break;
        }
    }
    // The typing test result is queued last, so its row is index 3: "ISSS" and "FSSS" both expect
    // it synced. The record must follow its own row and not the outcome of the pass as a whole.
    const bool result_synced = (c.states.size() == 1 ? c.states[0] : c.states[3]) == 'S';
    EXPECT_EQ(text("SELECT sync_status FROM typing_test_results WHERE id = '" + result_id + "'"),
              result_synced ? "synced" : "pending");

    // A healthy server again: nothing is due before its retry time or before a restart.
    cloud.clear_replies();
    // Undoes the dead address of UnreachableServer. The request log is emptied next, so that the
    // check after the early pass sees that pass alone and not the faulty push.
    use_server(cloud.base_url());
    cloud.clear_requests();
    auto early = pass();
    ASSERT_TRUE(early.ok()) << early.error();
    // With "S" every row is already synced, so there is no waiting row for the message to speak
    // of; only the absence of a push is checked.
    if (c.states != "S") {
        EXPECT_EQ(early->message, kNothingDueMessage);
    }
    EXPECT_TRUE(cloud.requests_to(kPushPath).empty());

    // Restart (in-flight items return to PENDING) and let the retry delay pass.
    restart();
    // Moves the retry times into the past in place of a real wait. Only FAILED rows have one to
    // move; the in-flight rows were already released by the restart.
    exec("UPDATE sync_queue SET next_retry_at = '" + utc_in(-1) + "' WHERE status = 'FAILED'");
    auto later = pass();
    ASSERT_TRUE(later.ok()) << later.error();
    EXPECT_EQ(later->failedCount, 0u);
    EXPECT_EQ(later->pendingRemaining, 0);
    for (const auto& row : outbox()) EXPECT_EQ(row.status, "SYNCED") << row.id;
    EXPECT_EQ(text("SELECT sync_status FROM typing_test_results WHERE id = '" + result_id + "'"), "synced");
    // Row states alone would not reveal an item stored twice, so the server's own holdings are
    // compared with the keys.
    expect_server_holds_each_once(keys);
}

// GoogleTest wants these names unique and made of letters and digits only, so a new case's name
// must keep to that.
INSTANTIATE_TEST_SUITE_P(Matrix, PushFault, ::testing::ValuesIn(fault_cases()),
                         [](const ::testing::TestParamInfo<FaultCase>& param_info) {
                             return param_info.param.name;
                         });

TEST_F(SyncTest, TwoPassesAtOnceDeliverEachItemOnce) {
    queue_items(30);
    const auto keys = outbox_keys();
    // Both passes wait on the manifest together, so they tend to select the same due items.
    cloud.reply_always(kManifestPath, CannedReply{.status = 200,
                                                  .body = R"({"courses":[],"lessons":[],"passages":[]})",
                                                  .fault = Fault::StallBeforeReply,
                                                  .stall = std::chrono::milliseconds(100)});
    // Placeholder errors: if a thread did not assign its result, the ok() check would fail with
    // "not run".
    Result<SyncResult> first = fail("not run"), second = fail("not run");
    // Each thread writes only its own result, and both are joined before either is read, so the
    // results need no lock.
    std::thread a([&] { first = pass(); });
    std::thread b([&] { second = pass(); });
    a.join();
    b.join();
    ASSERT_TRUE(first.ok()) << first.error();
    ASSERT_TRUE(second.ok()) << second.error();
    // How the 31 items split between the passes is left to timing, so only the sum is checked. An
    // item pushed by both would raise it above 31.
    EXPECT_EQ(first->pushedCount + second->pushedCount, keys.size());
    EXPECT_EQ(first->failedCount + second->failedCount, 0u);
    for (const auto& row : outbox()) EXPECT_EQ(row.status, "SYNCED") << row.id;
    expect_server_holds_each_once(keys);
}

// Every commit is a flush of the disk, and commands (a finished run's save among them) wait behind the
// lock for the marks: a push is settled in a few commits, not in one or two per item.
TEST_F(SyncTest, APushIsSettledInAFewCommitsWhateverTheBatchSize) {
    // The hook keeps a pointer to this local, so it has to be removed before the test returns.
    int commits = 0;
    {
        // The inner scope gives the lock back before the first pass, which needs the database
        // itself.
        auto guard = db->lock();
        ASSERT_TRUE(guard.ok());
        // Captures nothing, so that it converts to the C function pointer SQLite takes; the
        // counter comes in through the void pointer.
        const auto counted = [](void* count) {
            ++*static_cast<int*>(count);
            return 0;  // let the commit go on
        };
        sqlite3_commit_hook(guard->conn().raw(), counted, &commits);
    }
    // `arrange` sets up the server once for both batch sizes of a case; `failures` then gives the
    // expected number of failed items for either size.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::function<size_t(size_t)> failures;  // of a batch of that many
    };
    const std::vector<Case> cases = {
        {"accepted", [] {}, [](size_t) { return size_t{0}; }},
        {"half rejected",
         [this] {
             // Every second answer refuses, the last among them: the test result's, queued last.
             cloud.reply_always(kPushPath, rewrite_results([](auto& r) {
                                    // Refuses indexes 1, 3, 5 and so on: one of a batch of 2 and
                                    // 25 of a batch of 50, which is n / 2. Both batches are even,
                                    // so the last item is always refused.
                                    for (size_t i = 1; i < r.size(); i += 2) {
                                        const std::string key = r[i].find("idempotencyKey")->string;
                                        r[i] = result_item(key, "rejected", "no");
                                    }
                                }));
         },
         [](size_t n) { return n / 2; }},
        {"HTTP 500", [this] { cloud.reply_always(kPushPath, CannedReply{.status = 500, .body = "{}"}); },
         [](size_t n) { return n; }},
        {"unreachable", [this] { use_server("http://127.0.0.1:1"); }, [](size_t n) { return n; }},
    };
    // Runs on across the cases because failed rows stay in the outbox. After both batches of each
    // case it is 0, then 1 + 25 = 26, then 26 + 52 = 78, then 130.
    int64_t failed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        std::vector<int> per_pass;
        for (const int generic : {1, 49}) {
            queue_items(generic);  // and one test result
            const size_t batch = static_cast<size_t>(generic) + 1;
            // Read after queueing, so the commits made by queue_items() are not charged to the
            // pass.
            const int before = commits;
            auto result = pass();
            ASSERT_TRUE(result.ok()) << result.error();
            per_pass.push_back(commits - before);
            EXPECT_EQ(result->failedCount, c.failures(batch));
            EXPECT_EQ(result->pushedCount, batch - c.failures(batch));
            failed += static_cast<int64_t>(c.failures(batch));
            EXPECT_EQ(count("SELECT COUNT(*) FROM sync_queue WHERE status = 'FAILED'"), failed);
            EXPECT_EQ(count("SELECT COUNT(*) FROM sync_queue WHERE status IN ('PENDING', 'IN_FLIGHT')"), 0);
            // A record is marked synced with its own outbox row, in the same commit, and only then.
            EXPECT_EQ(count("SELECT COUNT(*) FROM typing_test_results WHERE sync_status = 'synced'"),
                      count("SELECT COUNT(*) FROM sync_queue WHERE entity_type = 'typing_test_result' "
                            "AND status = 'SYNCED'"));
        }
        // Batches of 2 and 50 must cost the same number of commits; a single commit per item would
        // already make the two differ. The limit of 4 then keeps that shared number small.
        EXPECT_EQ(per_pass[0], per_pass[1]);
        EXPECT_LE(per_pass[1], 4);
        // What failed here is not due again for a while, so the next case pushes only its own rows.
        cloud.clear_replies();
        use_server(cloud.base_url());
    }
    // Takes the hook off while `commits` still exists, since a later commit on this connection
    // would otherwise write through a dangling pointer.
    auto guard = db->lock();
    sqlite3_commit_hook(guard->conn().raw(), nullptr, nullptr);
}

}  // namespace
}  // namespace velmoran::sync
