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

// What a profile's creation and edits set, as stored: texts trimmed, none absent.
struct ProfileValues {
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

    static constexpr auto fields() {
        using T = ProfileValues;
        return json::fields("ProfileValues",
                            json::field("displayName", &T::displayName, "display_name"),
                            json::field("email", &T::email, "email"),
                            json::field("mobileNo", &T::mobileNo, "mobile_no"),
                            json::field("country", &T::country, "country"),
                            json::field("state", &T::state, "state"),
                            json::field("district", &T::district, "district"),
                            json::field("city", &T::city, "city"),
                            json::field("pinCode", &T::pinCode, "pin_code"),
                            json::field("avatarKey", &T::avatarKey, "avatar_key"),
                            json::field("preferredLanguage", &T::preferredLanguage, "preferred_language"),
                            json::field("targetWpm", &T::targetWpm, "target_wpm"));
    }
};

struct StudentProfile : ProfileValues {
    std::string id;
    std::optional<std::string> userId;
    bool isActive = false;
    std::string createdAt;
    std::string updatedAt;

    // The one JSON form of a profile: the command reply and the sync payload alike.
    static constexpr auto fields() {
        using T = StudentProfile;
        return json::fields("StudentProfile",
                            json::field("id", &T::id, "id"),
                            json::field("userId", &T::userId, "user_id"),
                            ProfileValues::fields(),
                            json::field("isActive", &T::isActive, "is_active"),
                            json::field("createdAt", &T::createdAt, "created_at"),
                            json::field("updatedAt", &T::updatedAt, "updated_at"));
    }
    std::string to_reply_json() const { return json::to_text(*this); }
};

// What a creation and an edit both give.
struct ProfileDetails {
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

    static constexpr auto fields() {
        using T = ProfileDetails;
        return json::fields("ProfileDetails",
                            json::field("displayName", &T::displayName),
                            json::optional("email", &T::email),
                            json::optional("mobileNo", &T::mobileNo),
                            json::optional("country", &T::country),
                            json::optional("state", &T::state),
                            json::optional("district", &T::district),
                            json::optional("city", &T::city),
                            json::optional("pinCode", &T::pinCode),
                            json::field("preferredLanguage", &T::preferredLanguage),
                            json::field("targetWpm", &T::targetWpm),
                            json::optional("avatarKey", &T::avatarKey));
    }
};

struct CreateProfileInput : ProfileDetails {
    std::optional<bool> makeActive;  // not given: true

    static constexpr auto fields() {
        using T = CreateProfileInput;
        return json::fields("CreateProfileInput",
                            ProfileDetails::fields(),
                            json::optional("makeActive", &T::makeActive));
    }
};

struct UpdateProfileInput : ProfileDetails {
    std::string id;

    static constexpr auto fields() {
        using T = UpdateProfileInput;
        return json::fields("UpdateProfileInput",
                            json::field("id", &T::id),
                            ProfileDetails::fields());
    }
};

struct ValidatedProfileFields {
    std::string displayName;  // trimmed
    std::string preferredLanguage;
    int64_t targetWpm = 0;
};

inline constexpr size_t kMaxNameLength = 60;  // code points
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
Result<std::string> oldest_profile_id(const db::Connection& conn);
Status enqueue_profile_sync(const db::Connection& conn, const StudentProfile& profile,
                            std::string_view operation);

}  // namespace velmoran::profiles
