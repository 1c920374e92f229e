#include "profiles/profiles.h"

#include "db/outbox.h"
#include "util/time.h"
#include "util/unicode.h"
#include "util/uuid.h"

namespace velmoran::profiles {
namespace {

constexpr const char* kColumns =
    "SELECT id, user_id, display_name, email, mobile_no, country, state, district, city, pin_code, "
    "avatar_key, preferred_language, target_wpm, is_active, created_at, updated_at FROM student_profiles";

std::string cleaned(std::string_view text) { return std::string(util::trim(text)); }

// An absent contact text is the fallback (empty on a creation, the stored value on an edit).
std::string cleaned_or(const std::optional<std::string>& given, const std::string& fallback) {
    return cleaned(given ? *given : fallback);
}

}  // namespace

void StudentProfile::serialize(json::Writer& w) const {
    w.begin_object()
        .field("id", id)
        .field("userId", userId)
        .field("displayName", displayName)
        .field("email", email)
        .field("mobileNo", mobileNo)
        .field("country", country)
        .field("state", state)
        .field("district", district)
        .field("city", city)
        .field("pinCode", pinCode)
        .field("avatarKey", avatarKey)
        .field("preferredLanguage", preferredLanguage)
        .field("targetWpm", targetWpm)
        .field("isActive", isActive)
        .field("createdAt", createdAt)
        .field("updatedAt", updatedAt)
        .end_object();
}

std::string StudentProfile::to_reply_json() const {
    return json::to_text(*this);
}

const json::Record<CreateProfileInput>& CreateProfileInput::json_record() {
    using T = CreateProfileInput;
    static const json::Record<T> r{
        "CreateProfileInput",
        {json::required("displayName", &T::displayName), json::optional("email", &T::email),
         json::optional("mobileNo", &T::mobileNo), json::optional("country", &T::country),
         json::optional("state", &T::state), json::optional("district", &T::district),
         json::optional("city", &T::city), json::optional("pinCode", &T::pinCode),
         json::required("preferredLanguage", &T::preferredLanguage),
         json::required("targetWpm", &T::targetWpm), json::optional("avatarKey", &T::avatarKey),
         json::optional("makeActive", &T::makeActive)}};
    return r;
}

const json::Record<UpdateProfileInput>& UpdateProfileInput::json_record() {
    using T = UpdateProfileInput;
    static const json::Record<T> r{
        "UpdateProfileInput",
        {json::required("id", &T::id), json::required("displayName", &T::displayName),
         json::optional("email", &T::email), json::optional("mobileNo", &T::mobileNo),
         json::optional("country", &T::country), json::optional("state", &T::state),
         json::optional("district", &T::district), json::optional("city", &T::city),
         json::optional("pinCode", &T::pinCode), json::required("preferredLanguage", &T::preferredLanguage),
         json::required("targetWpm", &T::targetWpm), json::optional("avatarKey", &T::avatarKey)}};
    return r;
}

Result<ValidatedProfileFields> validate_profile_fields(std::string_view display_name,
                                                       std::string_view preferred_language,
                                                       int64_t target_wpm) {
    const std::string_view name = util::trim(display_name);
    const size_t length = util::count_code_points(name);
    if (length < 1 || length > 60) return fail(kNameRule);
    if (preferred_language != "en" && preferred_language != "hi") return fail(kLanguageRule);
    if (target_wpm < 10 || target_wpm > 150) return fail(kTargetRule);
    return ValidatedProfileFields{std::string(name), std::string(preferred_language), target_wpm};
}

Result<StudentProfile> map_profile_row(const db::Row& row) {
    StudentProfile p;
    VEL_ASSIGN_OR_RETURN(p.id, row.text(0));
    VEL_ASSIGN_OR_RETURN(p.userId, row.optional_text(1));
    VEL_ASSIGN_OR_RETURN(p.displayName, row.text(2));
    VEL_ASSIGN_OR_RETURN(p.email, row.text(3));
    VEL_ASSIGN_OR_RETURN(p.mobileNo, row.text(4));
    VEL_ASSIGN_OR_RETURN(p.country, row.text(5));
    VEL_ASSIGN_OR_RETURN(p.state, row.text(6));
    VEL_ASSIGN_OR_RETURN(p.district, row.text(7));
    VEL_ASSIGN_OR_RETURN(p.city, row.text(8));
    VEL_ASSIGN_OR_RETURN(p.pinCode, row.text(9));
    VEL_ASSIGN_OR_RETURN(p.avatarKey, row.text(10));
    VEL_ASSIGN_OR_RETURN(p.preferredLanguage, row.text(11));
    VEL_ASSIGN_OR_RETURN(p.targetWpm, row.integer(12));
    VEL_ASSIGN_OR_RETURN(p.isActive, row.flag(13));
    VEL_ASSIGN_OR_RETURN(p.createdAt, row.text(14));
    VEL_ASSIGN_OR_RETURN(p.updatedAt, row.text(15));
    return p;
}

namespace {

Result<StudentProfile> read_profile(const db::Connection& conn, std::string_view profile_id) {
    VEL_ASSIGN_OR_RETURN(db::Statement stmt, conn.prepare(std::string(kColumns) + " WHERE id = ?1;"));
    stmt.bind(1, profile_id);
    VEL_ASSIGN_OR_RETURN(db::Row row, stmt.single_row());
    return map_profile_row(row);
}

Status run_statement(const db::Connection& conn, std::string_view sql) {
    VEL_ASSIGN_OR_RETURN(db::Statement stmt, conn.prepare(sql));
    return stmt.run();
}

}  // namespace

Result<StudentProfile> get_profile(const db::Connection& conn, std::string_view profile_id) {
    return context(read_profile(conn, profile_id), "Student profile not found: ");
}

Result<std::string> oldest_profile_id(const db::Connection& conn) {
    VEL_ASSIGN_OR_RETURN(db::Statement stmt,
                         conn.prepare("SELECT id FROM student_profiles ORDER BY created_at ASC LIMIT 1;"));
    VEL_ASSIGN_OR_RETURN(db::Row row, stmt.single_row());
    return row.text(0);
}

Status enqueue_profile_sync(const db::Connection& conn, const StudentProfile& profile,
                            std::string_view operation) {
    const std::string payload = profile.to_reply_json();
    return context(db::enqueue_sync_event(conn, {"student_profile", profile.id, operation, payload}),
                   "Failed to enqueue profile sync event: ");
}

Result<std::vector<StudentProfile>> list_profiles(db::Database& db) {
    VEL_ASSIGN_OR_RETURN(auto guard, db.lock());
    auto stmt = guard.conn().prepare(std::string(kColumns) + " ORDER BY is_active DESC, display_name ASC;");
    if (!stmt) return fail("Failed to prepare list_profiles: " + stmt.error());
    std::vector<StudentProfile> profiles;
    for (;;) {
        auto has_row = stmt->step();
        if (!has_row) return fail("Failed to map profile row: " + has_row.error());
        if (!*has_row) break;
        auto profile = map_profile_row(stmt->row());
        if (!profile) return fail("Failed to map profile row: " + profile.error());
        profiles.push_back(std::move(*profile));
    }
    return profiles;
}

Result<StudentProfile> create_profile(db::Database& db, const CreateProfileInput& input) {
    VEL_ASSIGN_OR_RETURN(
        ValidatedProfileFields fields,
        validate_profile_fields(input.displayName, input.preferredLanguage, input.targetWpm));
    const std::string avatar = input.avatarKey.value_or("default");
    const std::string none;
    const bool make_active = input.makeActive.value_or(true);
    const std::string id = util::new_uuid_v4();
    const std::string now = util::rfc3339_utc_now();

    VEL_ASSIGN_OR_RETURN(auto guard, db.lock());
    const db::Connection& conn = guard.conn();
    VEL_ASSIGN_OR_RETURN(db::Transaction tx, context(db::Transaction::begin(conn),
                                                     "Failed to begin create_profile transaction: "));
    if (make_active) {
        VEL_TRY(context(run_statement(conn, "UPDATE student_profiles SET is_active = 0;"),
                        "Failed to clear active profile flag: "));
    }
    {
        auto stmt = conn.prepare(
            "INSERT INTO student_profiles (id, display_name, email, mobile_no, country, state, district, "
            "city, "
            "pin_code, avatar_key, preferred_language, target_wpm, is_active, created_at, updated_at) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?14);");
        if (!stmt) return fail("Failed to insert student profile: " + stmt.error());
        stmt->bind(1, id)
            .bind(2, fields.displayName)
            .bind(3, cleaned_or(input.email, none))
            .bind(4, cleaned_or(input.mobileNo, none))
            .bind(5, cleaned_or(input.country, none))
            .bind(6, cleaned_or(input.state, none))
            .bind(7, cleaned_or(input.district, none))
            .bind(8, cleaned_or(input.city, none))
            .bind(9, cleaned_or(input.pinCode, none))
            .bind(10, avatar)
            .bind(11, fields.preferredLanguage)
            .bind(12, fields.targetWpm)
            .bind(13, make_active)
            .bind(14, now);
        VEL_TRY(context(stmt->run(), "Failed to insert student profile: "));
    }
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
    VEL_ASSIGN_OR_RETURN(StudentProfile current, get_profile(conn, input.id));
    {
        auto stmt = conn.prepare(
            "UPDATE student_profiles SET display_name = ?1, email = ?2, mobile_no = ?3, country = ?4, state "
            "= ?5, "
            "district = ?6, city = ?7, pin_code = ?8, avatar_key = ?9, preferred_language = ?10, "
            "target_wpm = ?11, updated_at = ?12 WHERE id = ?13;");
        if (!stmt) return fail("Failed to update student profile: " + stmt.error());
        stmt->bind(1, fields.displayName)
            .bind(2, cleaned_or(input.email, current.email))
            .bind(3, cleaned_or(input.mobileNo, current.mobileNo))
            .bind(4, cleaned_or(input.country, current.country))
            .bind(5, cleaned_or(input.state, current.state))
            .bind(6, cleaned_or(input.district, current.district))
            .bind(7, cleaned_or(input.city, current.city))
            .bind(8, cleaned_or(input.pinCode, current.pinCode))
            .bind(9, input.avatarKey.value_or(current.avatarKey))
            .bind(10, fields.preferredLanguage)
            .bind(11, fields.targetWpm)
            .bind(12, now)
            .bind(13, input.id);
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
    VEL_TRY(get_profile(conn, profile_id));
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
    VEL_ASSIGN_OR_RETURN(int64_t count, context(conn.query_integer("SELECT COUNT(*) FROM student_profiles;"),
                                                "Failed to count profiles: "));
    if (count < 2) return fail(kLastProfile);
    VEL_ASSIGN_OR_RETURN(StudentProfile doomed, get_profile(conn, profile_id));
    {
        auto stmt = conn.prepare("DELETE FROM student_profiles WHERE id = ?1;");
        if (!stmt) return fail("Failed to delete profile: " + stmt.error());
        stmt->bind(1, profile_id);
        VEL_TRY(context(stmt->run(), "Failed to delete profile: "));
    }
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
