/*
 * Downloads the content manifest over HTTP and writes its courses, lessons and passages into the
 * local database. The request is finished and parsed before the database lock is taken, so a slow
 * server doesn't hold up other users of the database. All rows go through one transaction, and a
 * default outcome is returned whenever a step ends the pull early.
 */
#include "sync/content_pull.h"

#include <algorithm>
#include <string>

#include "cloud/http.h"
#include "db/database.h"
#include "db/rows.h"
#include "util/unicode.h"

namespace velmoran::sync {

namespace {

// Each inserts the element's stored fields, or updates every one of them but the id (a course's
// code stays as first stored).
constexpr auto kUpsertCourse = db::sql(
    "INSERT INTO courses (", db::columns<RemoteCourse>,
    ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) "
    "ON CONFLICT(id) DO UPDATE SET title = excluded.title, language = excluded.language, "
    "layout_code = excluded.layout_code, sort_order = excluded.sort_order, version = excluded.version");

// Placeholders are numbered in the order of the column list, since the fields are bound from 1 on;
// a new field needs a placeholder and an update clause here.
constexpr auto kUpsertLesson =
    db::sql("INSERT INTO lessons (", db::columns<RemoteLesson>,
            ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) "
            "ON CONFLICT(id) DO UPDATE SET course_id = excluded.course_id, title = excluded.title, "
            "lesson_type = excluded.lesson_type, target_keys_json = excluded.target_keys_json, "
            "content_text = excluded.content_text, min_accuracy = excluded.min_accuracy, "
            "min_wpm = excluded.min_wpm, sort_order = excluded.sort_order");

constexpr auto kUpsertPassage = db::sql(
    "INSERT INTO passages (", db::columns<RemotePassage>,
    ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) "
    "ON CONFLICT(id) DO UPDATE SET title = excluded.title, language = excluded.language, "
    "category = excluded.category, difficulty = excluded.difficulty, "
    "content_text = excluded.content_text, word_count = excluded.word_count, version = excluded.version");

bool blank(std::string_view id) { return util::trim(id).empty(); }

template <class Element>
Status upsert(const db::Connection& conn, std::string_view sql, const Element& element) {
    VEL_ASSIGN_OR_RETURN(db::Statement stmt, conn.prepare(sql));
    return db::bind_fields(stmt, 1, element).run();
}

// These overloads pick the statement by element type, which lets upsert_all stay generic.
Status upsert(const db::Connection& conn, const RemoteCourse& c) { return upsert(conn, kUpsertCourse, c); }
Status upsert(const db::Connection& conn, const RemoteLesson& l) { return upsert(conn, kUpsertLesson, l); }
Status upsert(const db::Connection& conn, const RemotePassage& p) { return upsert(conn, kUpsertPassage, p); }

// A failing element is passed over, but only while the transaction is still open: some errors
// make the engine roll back on its own, and writing on would autocommit the rest piecemeal.
template <class T>
bool upsert_all(const db::Connection& conn, const db::Transaction& tx, const std::vector<T>& items,
                bool skip_blank_ids) {
    // The order of the tests matters: a blank id never reaches the database, and the transaction
    // is asked only after a failed write. If the second of three lessons fails with the
    // transaction still open, the third is still written and the result is true.
    return std::ranges::all_of(items, [&](const T& item) {
        return (skip_blank_ids && blank(item.id)) || upsert(conn, item).ok() || tx.active();
    });
}

}  // namespace

PullOutcome apply_manifest(db::Database& db, const RemoteContentManifest& manifest) {
    PullOutcome outcome;
    // Courses alone don't count as content: a manifest with five courses but no lessons or
    // passages writes nothing.
    if (manifest.lessons.empty() && manifest.passages.empty()) return outcome;
    const size_t lessons = manifest.lessons.size();
    const size_t passages = manifest.passages.size();

    // Declared before the transaction, so the lock is released only after the transaction object
    // is destroyed, on early returns too.
    auto guard = db.lock();
    if (!guard) return outcome;
    const db::Connection& conn = guard->conn();
    auto tx = db::Transaction::begin(conn);
    if (!tx) return outcome;
    // Courses first: the lessons of a new course need it for their foreign key.
    if (!upsert_all(conn, *tx, manifest.courses, false)) return outcome;
    if (!upsert_all(conn, *tx, manifest.lessons, true)) return outcome;
    if (!upsert_all(conn, *tx, manifest.passages, true)) return outcome;
    if (!tx->commit().ok()) return outcome;
    // The counts are the manifest's sizes, so they include elements that were passed over.
    return {true, lessons, passages};
}

PullOutcome pull_content(db::Database& db, std::string_view api_base_url, std::chrono::milliseconds timeout) {
    auto client = cloud::HttpClient::create(timeout);
    if (!client) return {};
    auto reply = client->get(std::string(api_base_url) + "/api/v1/content/manifest/", {},
                             cloud::ReadBody::on_success);
    // A successful status isn't enough: a body cut short is dropped before parsing.
    if (!reply || !reply->success() || !reply->body_complete) return {};
    auto manifest = RemoteContentManifest::from_json_bytes(reply->body);
    if (!manifest) return {};
    return apply_manifest(db, *manifest);
}

}  // namespace velmoran::sync
