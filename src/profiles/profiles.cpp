/*
 * Validates, stores, lists and deletes student profiles and moves the active flag between them.
 * Each change takes the lock, opens a transaction, and commits last, so a failed step returns
 * before the commit. Creation and edit share one path: check the required fields, merge the
 * optional ones with defaults or stored values, write, read the row back, and queue that row for
 * sync. Helpers that take a connection neither lock nor commit, and so can be combined inside a
 * caller's transaction.
 */
#include "profiles/profiles.h"

#include "db/outbox.h"
#include "db/rows.h"
#include "util/time.h"
#include "util/unicode.h"
#include "util/uuid.h"

namespace velmoran::profiles {
namespace {

constexpr auto kSelectById =
    db::sql("SELECT ", db::columns<StudentProfile>, " FROM student_profiles WHERE id = ?1;");
// The flag is stored as 0 or 1, so descending order puts the active profile on top.
constexpr auto kSelectAll = db::sql("SELECT ", db::columns<StudentProfile>,
                                    " FROM student_profiles ORDER BY is_active DESC, display_name ASC;");

// The column names come from ProfileValues, whose eleven fields fill ?4 to ?14 in the order of its
// field list. Adding a field there needs one more placeholder here and in the update below. ?3 is
// used twice, so a new profile has equal creation and update times.
constexpr auto kInsertProfile = db::sql(
    "INSERT INTO student_profiles (id, is_active, created_at, updated_at, ", db::columns<ProfileValues>,
    ") VALUES (?1, ?2, ?3, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14);");
// A row-value assignment: ?1 to ?11 match the ProfileValues columns by position, and the time and
// id follow as ?12 and ?13. A further field would shift those two, and with them the numbers bound
// in update_profile.
constexpr auto kUpdateProfile =
    db::sql("UPDATE student_profiles SET (", db::columns<ProfileValues>,
            ") = (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11), updated_at = ?12 WHERE id = ?13;");

std::string cleaned(std::string_view text) { return std::string(util::trim(text)); }

// An absent contact text is the fallback (empty on a creation, the stored value on an edit).
std::string cleaned_or(const std::optional<std::string>& given, const std::string& fallback) {
    // Absent and empty differ: an absent text takes the fallback, while a given "" or "  " is
    // stored as empty and so clears the old value on an edit.
    return cleaned(given ? *given : fallback);
}

// The values that a creation or an edit sets: the checked name, language and target, and the
// contact texts trimmed; an absent contact text or avatar stays as in `before` (the defaults of a
// new profile, or the stored profile).
ProfileValues given_values(const ProfileDetails& given, const ValidatedProfileFields& checked,
                           const ProfileValues& before) {
    ProfileValues values;
    // Name, language and target are taken from the checked fields, never from the raw input or
    // `before`.
    values.displayName = checked.displayName;
    values.email = cleaned_or(given.email, before.email);
    values.mobileNo = cleaned_or(given.mobileNo, before.mobileNo);
    values.country = cleaned_or(given.country, before.country);
    values.state = cleaned_or(given.state, before.state);
    values.district = cleaned_or(given.district, before.district);
    values.city = cleaned_or(given.city, before.city);
    values.pinCode = cleaned_or(given.pinCode, before.pinCode);
    // Unlike the contact texts, the avatar key is taken exactly as given, without trimming.
    values.avatarKey = given.avatarKey.value_or(before.avatarKey);
    values.preferredLanguage = checked.preferredLanguage;
    values.targetWpm = checked.targetWpm;
    return values;
}

Result<StudentProfile> read_profile(const db::Connection& conn, std::string_view profile_id) {
    VEL_ASSIGN_OR_RETURN(db::Statement stmt, conn.prepare(kSelectById));
    stmt.bind(1, profile_id);
    return db::read_one<StudentProfile>(stmt);
}

// For statements without parameters, since nothing is bound before the run.
Status run_statement(const db::Connection& conn, std::string_view sql) {
    VEL_ASSIGN_OR_RETURN(db::Statement stmt, conn.prepare(sql));
    return stmt.run();
}

}  // namespace

Result<ValidatedProfileFields> validate_profile_fields(std::string_view display_name,
                                                       std::string_view preferred_language,
                                                       int64_t target_wpm) {
    // The name is trimmed before it is measured, so a name of spaces alone has length 0 and is
    // refused. Length is counted in code points, not bytes: a Devanagari letter takes three bytes
    // in UTF-8 but counts as one.
    const std::string_view name = util::trim(display_name);
    const size_t length = util::count_code_points(name);
    if (length < 1 || length > kMaxNameLength) return fail(kNameRule);
    // An exact, case-sensitive match: "EN" or " en" is refused.
    if (preferred_language != "en" && preferred_language != "hi") return fail(kLanguageRule);
    // Both ends are allowed: 10 and 150 pass, 9 and 151 fail.
    if (target_wpm < 10 || target_wpm > 150) return fail(kTargetRule);
    // The result owns copies of the texts, so it does not depend on the views passed in.
    return ValidatedProfileFields{std::string(name), std::string(preferred_language), target_wpm};
}

Result<StudentProfile> get_profile(const db::Connection& conn, std::string_view profile_id) {
    return context(read_profile(conn, profile_id), "Student profile not found: ");
}

Result<std::string> oldest_profile_id(const db::Connection& conn) {
    // Nothing breaks a tie, so between equal creation times the database may return either
    // profile.
    VEL_ASSIGN_OR_RETURN(db::Statement stmt,
                         conn.prepare("SELECT id FROM student_profiles ORDER BY created_at ASC LIMIT 1;"));
    VEL_ASSIGN_OR_RETURN(db::Row row, stmt.single_row());
    return row.text(0);
}

Status enqueue_profile_sync(const db::Connection& conn, const StudentProfile& profile,
                            std::string_view operation) {
    // The payload is the whole profile, not the changed fields, so callers pass the row as read
    // back after their write.
    const std::string payload = profile.to_reply_json();
    return context(db::enqueue_sync_event(conn, {"student_profile", profile.id, operation, payload}),
                   "Failed to enqueue profile sync event: ");
}

Result<std::vector<StudentProfile>> list_profiles(db::Database& db) {
    VEL_ASSIGN_OR_RETURN(auto guard, db.lock());
    auto stmt = guard.conn().prepare(kSelectAll);
    if (!stmt) return fail("Failed to prepare list_profiles: " + stmt.error());
    return db::read_all<StudentProfile>(*stmt, "Failed to map profile row: ");
}

Result<StudentProfile> create_profile(db::Database& db, const CreateProfileInput& input) {
    // Checked before the lock is taken, so refused input never reaches the database.
    VEL_ASSIGN_OR_RETURN(
        ValidatedProfileFields fields,
        validate_profile_fields(input.displayName, input.preferredLanguage, input.targetWpm));
    // Stands in for a stored profile: absent contact texts become empty and an absent avatar
    // becomes "default". The zero target in it is not used, because given_values takes the checked
    // one.
    ProfileValues defaults;
    defaults.avatarKey = "default";
    const ProfileValues values = given_values(input, fields, defaults);
    const bool make_active = input.makeActive.value_or(true);
    const std::string id = util::new_uuid_v4();
    const std::string now = util::rfc3339_utc_now();

    VEL_ASSIGN_OR_RETURN(auto guard, db.lock());
    const db::Connection& conn = guard.conn();
    VEL_ASSIGN_OR_RETURN(db::Transaction tx, context(db::Transaction::begin(conn),
                                                     "Failed to begin create_profile transaction: "));
    // The flag is cleared on the other profiles before the insert, in the same transaction, so the
    // new one does not become a second active profile. With makeActive false the present flags
    // stay as they are.
    if (make_active) {
        VEL_TRY(context(run_statement(conn, "UPDATE student_profiles SET is_active = 0;"),
                        "Failed to clear active profile flag: "));
    }
    {
        auto stmt = conn.prepare(kInsertProfile);
        if (!stmt) return fail("Failed to insert student profile: " + stmt.error());
        stmt->bind(1, id).bind(2, make_active).bind(3, now);
        // Starts at 4 because the id, the flag and the time occupy the first three parameters.
        db::bind_fields(*stmt, 4, values);
        VEL_TRY(context(stmt->run(), "Failed to insert student profile: "));
    }
    // Read back so that the reply and the sync payload also carry columns the insert does not
    // list, such as user_id.
    VEL_ASSIGN_OR_RETURN(StudentProfile stored, get_profile(conn, id));
    VEL_TRY(enqueue_profile_sync(conn, stored, "INSERT"));
    VEL_TRY(context(tx.commit(), "Failed to commit create_profile: "));
    return stored;
}

Result<StudentProfile> update_profile(db::Database& db, const UpdateProfileInput& input) {
    VEL_ASSIGN_OR_RETURN(
        ValidatedProfileFields fields,
        validate_profile_fields(input.displayName, input.preferredLanguage, input.targetWpm));
    const std::string now = util::rfc3339_utc_now();

    VEL_ASSIGN_OR_RETURN(auto guard, db.lock());
    const db::Connection& conn = guard.conn();
    VEL_ASSIGN_OR_RETURN(db::Transaction tx, context(db::Transaction::begin(conn),
                                                     "Failed to begin update_profile transaction: "));
    // Supplies the values for fields the input leaves out. It must also come before the update,
    // since an UPDATE whose WHERE matches no row is not an error in SQL.
    VEL_ASSIGN_OR_RETURN(StudentProfile current, get_profile(conn, input.id));
    {
        auto stmt = conn.prepare(kUpdateProfile);
        if (!stmt) return fail("Failed to update student profile: " + stmt.error());
        // The stored profile is passed as its ProfileValues base. The active flag and the creation
        // time are not among the columns set, so an edit leaves them alone.
        db::bind_fields(*stmt, 1, given_values(input, fields, current)).bind(12, now).bind(13, input.id);
        VEL_TRY(context(stmt->run(), "Failed to update student profile: "));
    }
    VEL_ASSIGN_OR_RETURN(StudentProfile stored, get_profile(conn, input.id));
    VEL_TRY(enqueue_profile_sync(conn, stored, "UPDATE"));
    VEL_TRY(context(tx.commit(), "Failed to commit update_profile: "));
    return stored;
}

Result<StudentProfile> set_active_profile(db::Database& db, std::string_view profile_id) {
    VEL_ASSIGN_OR_RETURN(auto guard, db.lock());
    const db::Connection& conn = guard.conn();
    VEL_ASSIGN_OR_RETURN(db::Transaction tx, context(db::Transaction::begin(conn),
                                                     "Failed to begin set_active_profile transaction: "));
    // Looked up only for its failure: with an unknown id, the clearing below would succeed and the
    // second update would match no row, leaving no profile active.
    VEL_TRY(get_profile(conn, profile_id));
    // Clear first, then set: in the reverse order this statement would also wipe the flag just
    // given.
    VEL_TRY(context(run_statement(conn, "UPDATE student_profiles SET is_active = 0;"),
                    "Failed to clear active profile: "));
    {
        auto stmt = conn.prepare("UPDATE student_profiles SET is_active = 1 WHERE id = ?1;");
        if (!stmt) return fail("Failed to set active profile: " + stmt.error());
        stmt->bind(1, profile_id);
        VEL_TRY(context(stmt->run(), "Failed to set active profile: "));
    }
    VEL_ASSIGN_OR_RETURN(StudentProfile stored, get_profile(conn, profile_id));
    VEL_TRY(context(tx.commit(), "Failed to commit set_active_profile: "));
    return stored;
}

Status delete_profile(db::Database& db, std::string_view profile_id) {
    VEL_ASSIGN_OR_RETURN(auto guard, db.lock());
    const db::Connection& conn = guard.conn();
    VEL_ASSIGN_OR_RETURN(db::Transaction tx, context(db::Transaction::begin(conn),
                                                     "Failed to begin delete_profile transaction: "));
    // Counted inside the transaction and before the lookup, so with a single profile left the
    // refusal comes whatever id is given. A count of 2 is the smallest that leaves a profile
    // behind.
    VEL_ASSIGN_OR_RETURN(int64_t count, context(conn.query_integer("SELECT COUNT(*) FROM student_profiles;"),
                                                "Failed to count profiles: "));
    if (count < 2) return fail(kLastProfile);
    // Read before the delete, because the flag that decides on a successor goes away with the row.
    VEL_ASSIGN_OR_RETURN(StudentProfile doomed, get_profile(conn, profile_id));
    {
        auto stmt = conn.prepare("DELETE FROM student_profiles WHERE id = ?1;");
        if (!stmt) return fail("Failed to delete profile: " + stmt.error());
        stmt->bind(1, profile_id);
        VEL_TRY(context(stmt->run(), "Failed to delete profile: "));
    }
    // Deleting an inactive profile leaves the active one untouched. The successor is chosen after
    // the delete, so the query cannot return the removed profile, and the count check above means
    // at least one other was there.
    if (doomed.isActive) {
        VEL_ASSIGN_OR_RETURN(std::string heir,
                             context(oldest_profile_id(conn), "Failed to select fallback active profile: "));
        auto stmt = conn.prepare("UPDATE student_profiles SET is_active = 1 WHERE id = ?1;");
        if (!stmt) return fail("Failed to activate fallback profile: " + stmt.error());
        stmt->bind(1, heir);
        VEL_TRY(context(stmt->run(), "Failed to activate fallback profile: "));
    }
    VEL_TRY(context(tx.commit(), "Failed to commit delete_profile: "));
    return {};
}

}  // namespace velmoran::profiles
