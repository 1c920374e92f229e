#pragma once
// Student profiles: the stored record, the inputs that create and edit it, and the store that keeps
// exactly one profile active and queues every creation and edit for the cloud in the same transaction.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/database.h"
#include "db/sqlite.h"
#include "json/record.h"
#include "json/writer.h"
#include "util/result.h"

namespace velmoran::profiles {

struct StudentProfile {
    std::string id;
    std::optional<std::string> userId;
    std::string displayName;
    std::string email;
    std::string mobileNo;
    std::string country;
    std::string state;
    std::string district;
    std::string city;
    std::string pinCode;
    std::string avatarKey;
    std::string preferredLanguage;
    int64_t targetWpm = 0;
    bool isActive = false;
    std::string createdAt;
    std::string updatedAt;

    // The one JSON form of a profile: the command reply and the sync payload alike.
    void serialize(json::Writer& w) const;
    std::string to_reply_json() const;
};

struct CreateProfileInput {
    std::string displayName;
    std::optional<std::string> email;
    std::optional<std::string> mobileNo;
    std::optional<std::string> country;
    std::optional<std::string> state;
    std::optional<std::string> district;
    std::optional<std::string> city;
    std::optional<std::string> pinCode;
    std::string preferredLanguage;
    int64_t targetWpm = 0;
    std::optional<std::string> avatarKey;
    std::optional<bool> makeActive;  // not given: true

    static const json::Record<CreateProfileInput>& json_record();
};

struct UpdateProfileInput {
    std::string id;
    std::string displayName;
    std::optional<std::string> email;
    std::optional<std::string> mobileNo;
    std::optional<std::string> country;
    std::optional<std::string> state;
    std::optional<std::string> district;
    std::optional<std::string> city;
    std::optional<std::string> pinCode;
    std::string preferredLanguage;
    int64_t targetWpm = 0;
    std::optional<std::string> avatarKey;

    static const json::Record<UpdateProfileInput>& json_record();
};

struct ValidatedProfileFields {
    std::string displayName;  // trimmed
    std::string preferredLanguage;
    int64_t targetWpm = 0;
};

inline constexpr const char* kNameRule = "Display name must be between 1 and 60 characters.";
inline constexpr const char* kLanguageRule = "Preferred language must be 'en' or 'hi'.";
inline constexpr const char* kTargetRule = "Target WPM must be between 10 and 150.";
inline constexpr const char* kLastProfile = "Cannot delete the last remaining student profile.";

// The rules in order; the first one broken gives its message.
Result<ValidatedProfileFields> validate_profile_fields(std::string_view display_name,
                                                       std::string_view preferred_language,
                                                       int64_t target_wpm);

// Active profile first, then by display name in byte order.
Result<std::vector<StudentProfile>> list_profiles(db::Database& db);
Result<StudentProfile> create_profile(db::Database& db, const CreateProfileInput& input);
Result<StudentProfile> update_profile(db::Database& db, const UpdateProfileInput& input);
Result<StudentProfile> set_active_profile(db::Database& db, std::string_view profile_id);
// Refuses to delete the last profile; the oldest remaining one takes over the active flag.
Status delete_profile(db::Database& db, std::string_view profile_id);

// Inner steps, run while the caller holds the lock.
Result<StudentProfile> get_profile(const db::Connection& conn, std::string_view profile_id);
Result<StudentProfile> map_profile_row(const db::Row& row);
Result<std::string> oldest_profile_id(const db::Connection& conn);
Status enqueue_profile_sync(const db::Connection& conn, const StudentProfile& profile,
                            std::string_view operation);

}  // namespace velmoran::profiles
