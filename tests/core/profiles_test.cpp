/*
 * Exercises student profiles from the validation of single fields up to whole commands run against
 * a store. Commands go in as JSON text, and the tests compare the reply or the exact error text,
 * the stored rows and the sync_queue outbox. Two rules run through the store tests: a refused
 * command leaves the snapshot unchanged, and creating, activating or deleting a profile leaves
 * exactly one active. The fixture's store begins with a single active guest profile and an empty
 * outbox, and the expected counts build on that. Many cases in a table run against the same store,
 * so their order can matter.
 */
#include "profiles/profiles.h"

#include <gtest/gtest.h>

#include "learner_store_fixture.h"
#include "util/unicode.h"

namespace velmoran::profiles {
namespace {

using velmoran::testing::json_text_field;
using velmoran::testing::LearnerStoreTest;

// The unit may be several bytes long, which lets the name limit be tested in characters rather
// than bytes.
std::string repeat(const std::string& unit, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += unit;
    return out;
}

TEST(ProfileValidation, RulesAndTheirOrder) {
    const std::string ka = "\xE0\xA4\x95";  // U+0915
    struct Case {
        std::string name, language;
        int64_t target;
        const char* expected;  // nullptr: valid
    };
    // The name limit counts characters: 60 times the letter ka is 180 bytes and passes, while 61
    // fails. Languages are compared exactly, without trimming or case folding, and the target runs
    // from 10 to 150 inclusive. The last two rows break several rules at once and fix the order in
    // which they are reported: name, then language, then target.
    const Case cases[] = {
        {"Asha", "en", 35, nullptr},
        {"  Asha \t", "hi", 10, nullptr},
        {"Asha", "en", 150, nullptr},
        {repeat(ka, 60), "hi", 35, nullptr},
        {repeat(ka, 61), "hi", 35, kNameRule},
        {"", "en", 35, kNameRule},
        {"   ", "en", 35, kNameRule},
        {"\xC2\xA0\xE3\x80\x80", "en", 35, kNameRule},  // no-break and ideographic spaces only
        {"Asha", "EN", 35, kLanguageRule},
        {"Asha", " en", 35, kLanguageRule},
        {"Asha", "en-IN", 35, kLanguageRule},
        {"Asha", "", 35, kLanguageRule},
        {"Asha", "en", 9, kTargetRule},
        {"Asha", "en", 151, kTargetRule},
        {"Asha", "en", 0, kTargetRule},
        {"Asha", "en", -5, kTargetRule},
        {"", "xx", 500, kNameRule},
        {"Asha", "xx", 500, kLanguageRule},
    };
    for (const Case& c : cases) {
        auto result = validate_profile_fields(c.name, c.language, c.target);
        if (c.expected == nullptr) {
            ASSERT_TRUE(result.ok()) << c.name << " " << result.error();
            // A valid result carries the trimmed name, so "  Asha \t" comes back as "Asha".
            EXPECT_EQ(result->displayName, std::string(util::trim(c.name)));
        } else {
            ASSERT_FALSE(result.ok()) << c.name << "/" << c.language << "/" << c.target;
            EXPECT_EQ(result.error(), c.expected) << c.name << "/" << c.language << "/" << c.target;
        }
    }
}

// Adds short ways to create profiles and to see which are active. They go through the real
// command, so every creation also leaves an event in the outbox, which tests that count events
// must allow for.
class ProfileStore : public LearnerStoreTest {
  protected:
    // The input is pasted in as raw JSON, so it may be the object form or the array form. The
    // command is expected to succeed.
    std::string create(const std::string& input) {
        return ok("create_student_profile", R"({"input":)" + input + "}");
    }
    // The name goes into the JSON unescaped, so it must not contain quotes, backslashes or control
    // characters. By default the new profile takes the active flag away from the current one.
    std::string create_named(const std::string& name, bool active = true) {
        return json_text_field(
            create(R"({"displayName":")" + name + R"(","preferredLanguage":"en","targetWpm":30,)" +
                   R"("makeActive":)" + (active ? "true" : "false") + "}"),
            "id");
    }
    // Two active profiles would come back joined by a comma, so comparing the result with a single
    // id also proves that it is the only one. COALESCE turns the NULL that group_concat gives for
    // no rows into an empty string.
    std::string active_ids() {
        return text("SELECT COALESCE(group_concat(id), '') FROM student_profiles WHERE is_active = 1");
    }
};

TEST_F(ProfileStore, ReaderErrorTextsForBothForms) {
    struct Case {
        const char* command;
        std::string args;
        std::string reason;
    };
    // Keys must match exactly: display_name and DisplayName are passed over as unknown, and
    // displayName is then reported missing. A target written 35.0 is refused although it is whole,
    // and 9223372036854775808 is one more than the largest signed 64-bit integer. The array form
    // needs 12 elements; an update starts with the id and has no place for makeActive. A bad value
    // is reported before a wrong length, as the case with 30.5 in 11 elements shows.
    const Case cases[] = {
        {"create_student_profile", R"({"input":{}})", "missing field `displayName`"},
        {"update_student_profile", R"({"input":{}})", "missing field `id`"},
        {"create_student_profile",
         R"({"input":{"display_name":"A","preferredLanguage":"en","targetWpm":30}})",
         "missing field `displayName`"},
        {"create_student_profile", R"({"input":{"DisplayName":"A","preferredLanguage":"en","targetWpm":30}})",
         "missing field `displayName`"},
        {"create_student_profile", R"({"input":{"displayName":"A","preferredLanguage":"en"}})",
         "missing field `targetWpm`"},
        {"create_student_profile",
         R"({"input":{"displayName":"A","preferredLanguage":"en","targetWpm":35.0}})",
         "invalid type: floating point `35.0`, expected i64"},
        {"create_student_profile",
         R"({"input":{"displayName":"A","preferredLanguage":"en","targetWpm":"35"}})",
         "invalid type: string \"35\", expected i64"},
        {"create_student_profile",
         R"({"input":{"displayName":"A","preferredLanguage":"en","targetWpm":null}})",
         "invalid type: null, expected i64"},
        {"create_student_profile",
         R"({"input":{"displayName":"A","preferredLanguage":"en","targetWpm":9223372036854775808}})",
         "invalid value: integer `9223372036854775808`, expected i64"},
        {"create_student_profile",
         R"({"input":{"displayName":"A","preferredLanguage":"en","targetWpm":30,"makeActive":1}})",
         "invalid type: integer `1`, expected a boolean"},
        {"create_student_profile",
         R"({"input":{"displayName":null,"preferredLanguage":"en","targetWpm":30}})",
         "invalid type: null, expected a string"},
        {"create_student_profile", R"({"input":{"targetWpm":true,"displayName":7,"preferredLanguage":"en"}})",
         "invalid type: integer `7`, expected a string"},  // keys are visited in byte order
        {"create_student_profile", R"({"input":{"email":false,"targetWpm":30}})",
         "invalid type: boolean `false`, expected a string"},  // a bad value before a missing key
        {"create_student_profile", R"({"input":null})",
         "invalid type: null, expected struct CreateProfileInput"},
        {"update_student_profile", R"({"input":"x"})",
         "invalid type: string \"x\", expected struct UpdateProfileInput"},
        {"create_student_profile", R"({"input":5})",
         "invalid type: integer `5`, expected struct CreateProfileInput"},
        {"create_student_profile", R"({"input":[]})",
         "invalid length 0, expected struct CreateProfileInput with 12 elements"},
        {"create_student_profile", R"({"input":["A",null,null,null,null,null,null,null,"en",30,null]})",
         "invalid length 11, expected struct CreateProfileInput with 12 elements"},
        {"update_student_profile", R"({"input":["i","A",null,null,null,null,null,null,null,"en",30]})",
         "invalid length 11, expected struct UpdateProfileInput with 12 elements"},
        {"create_student_profile",
         R"({"input":["A",null,null,null,null,null,null,null,"en",30,null,null,1]})",
         "invalid length 13, expected fewer elements in array"},
        {"create_student_profile", R"({"input":["A",null,null,null,null,null,null,null,"en",30.5,null]})",
         "invalid type: floating point `30.5`, expected i64"},
        {"create_student_profile", R"({})", "command create_student_profile missing required key input"},
    };
    // Taken once for the whole table: if any of these refused inputs wrote something, the
    // comparison at the end of the test would fail.
    const std::string before = snapshot();
    for (const Case& c : cases) {
        // The reader's reason always stands behind the same prefix, which names the argument and
        // the command. The cases therefore list only the reason.
        EXPECT_EQ(error(c.command, c.args),
                  std::string("invalid args `input` for command `") + c.command + "`: " + c.reason)
            << c.args;
    }
    // Commands that take a bare id name that argument in the prefix instead of input.
    EXPECT_EQ(error("set_active_student_profile", R"({"profileId":5})"),
              "invalid args `profileId` for command `set_active_student_profile`: invalid type: integer `5`, "
              "expected a string");
    EXPECT_EQ(error("delete_student_profile", R"({})"),
              "invalid args `profileId` for command `delete_student_profile`: command delete_student_profile "
              "missing required key profileId");
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ProfileStore, AcceptedFormsAndTheActiveFlagOfACreation) {
    // Minimal object: the new profile becomes the only active one.
    const std::string a =
        json_text_field(create(R"({"displayName":"A","preferredLanguage":"en","targetWpm":30})"), "id");
    // The guest was active before, so this also shows that a creation clears the old flag.
    EXPECT_EQ(active_ids(), a);
    // makeActive null counts as not given.
    const std::string b = json_text_field(
        create(R"({"displayName":"B","preferredLanguage":"en","targetWpm":30,"makeActive":null})"), "id");
    EXPECT_EQ(active_ids(), b);
    // makeActive false leaves the active profile alone.
    const std::string c = create_named("C", false);
    EXPECT_EQ(active_ids(), b);
    // Array form with every optional element null.
    const std::string d =
        json_text_field(create(R"(["D",null,null,null,null,null,null,null,"hi",40,null,null])"), "id");
    EXPECT_EQ(active_ids(), d);
    // Optional elements sent as null get their defaults: an avatar key of 'default' and an empty
    // email, not NULL. The language is the ninth element of the array and the target the tenth.
    EXPECT_EQ(count("SELECT COUNT(*) FROM student_profiles WHERE id = '" + d +
                    "' AND avatar_key = 'default' AND email = '' AND preferred_language = 'hi'"),
              1);
    // makeActive sent to an edit is passed over like any unknown key.
    ok("update_student_profile",
       R"({"input":{"id":")" + c +
           R"(","displayName":"C2","preferredLanguage":"en","targetWpm":30,"makeActive":true}})");
    // Had the edit obeyed makeActive, C would now be active instead of D.
    EXPECT_EQ(active_ids(), d);
}

TEST_F(ProfileStore, CreationStoresCleanedTextsAndQueuesTheReplyAsPayload) {
    const std::string reply = create(
        R"({"displayName":"  Asha \"Q\"\n ","preferredLanguage":"hi","targetWpm":40,"mobileNo":" 98 ",)"
        R"("avatarKey":" owl ","email":"\tasha@example.org ","pinCode":" 110001"})");
    // Id and time are generated, so they are read from the reply and put into the expected text.
    // The same time fills both createdAt and updatedAt, so the two must be equal on creation.
    const std::string id = json_text_field(reply, "id");
    ASSERT_EQ(id.size(), 36u);
    const std::string now = json_text_field(reply, "createdAt");
    // Comparing the whole text fixes the key order and the form of absent values: userId is null,
    // while address fields that were not sent are empty strings. Name, email, mobile number and
    // PIN code are trimmed, but the avatar key keeps its spaces.
    EXPECT_EQ(reply,
              R"({"id":")" + id +
                  R"(","userId":null,"displayName":"Asha \"Q\"","email":"asha@example.org","mobileNo":"98",)"
                  R"("country":"","state":"","district":"","city":"","pinCode":"110001","avatarKey":" owl ",)"
                  R"("preferredLanguage":"hi","targetWpm":40,"isActive":true,"createdAt":")" +
                  now + R"(","updatedAt":")" + now + R"("})");
    // Times are written with the numeric offset +00:00, not with a Z.
    EXPECT_NE(now.find("+00:00"), std::string::npos);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sync_queue"), 1);
    // Only the length of the idempotency key is checked, because its value is generated.
    EXPECT_EQ(text("SELECT entity_type || ' ' || entity_id || ' ' || operation || ' ' || status || ' ' || "
                   "retry_count || ' ' || length(idempotency_key) FROM sync_queue"),
              "student_profile " + id + " INSERT PENDING 0 36");
    // The outbox stores the reply itself, character for character.
    EXPECT_EQ(text("SELECT payload_json FROM sync_queue"), reply);
    // The list writes the same object.
    EXPECT_NE(ok("list_student_profiles", "{}").find(reply), std::string::npos);
}

TEST_F(ProfileStore, EditKeepsOrReplacesTextsAndNeverMovesTheActiveFlag) {
    const std::string inactive = create_named("Inactive", false);
    // There is no WHERE clause, so the guest and the inactive profile both get known old values.
    // The fixed dates let the loop see that an edit keeps the creation time and replaces the
    // update time.
    exec(
        "UPDATE student_profiles SET email = 'old@example.org', mobile_no = '12', user_id = NULL, "
        "created_at = '2020-01-01T00:00:00Z', updated_at = '2020-01-01T00:00:00Z'");
    struct Case {
        std::string id;
        std::string extra;  // optional keys
        std::string email, mobile;
    };
    // The order matters for the guest: the first case must find the old email and number
    // untouched, and the second then replaces them.
    const Case cases[] = {
        {guest_id_, "", "old@example.org", "12"},                   // absent keeps
        {guest_id_, R"(,"email":"","mobileNo":" 34 ")", "", "34"},  // present replaces, even empty
        {inactive, R"(,"email":null,"avatarKey":"fox")", "old@example.org", "12"},  // null is absent
    };
    for (const Case& c : cases) {
        const std::string reply =
            ok("update_student_profile",
               R"({"input":{"id":")" + c.id +
                   R"(","displayName":" New ","preferredLanguage":"hi","targetWpm":50)" + c.extra + "}}");
        EXPECT_EQ(json_text_field(reply, "email"), c.email);
        EXPECT_EQ(json_text_field(reply, "mobileNo"), c.mobile);
        EXPECT_EQ(json_text_field(reply, "displayName"), "New");
        EXPECT_EQ(json_text_field(reply, "createdAt"), "2020-01-01T00:00:00Z");
        EXPECT_NE(json_text_field(reply, "updatedAt"), "2020-01-01T00:00:00Z");
        // The newest outbox row is taken to be the one with the highest id, and it must hold the
        // reply that was just returned.
        EXPECT_EQ(text("SELECT payload_json FROM sync_queue ORDER BY id DESC LIMIT 1"), reply);
        EXPECT_EQ(text("SELECT operation || entity_id FROM sync_queue ORDER BY id DESC LIMIT 1"),
                  "UPDATE" + c.id);
    }
    // One of the edits was to the inactive profile, and it did not become active through it.
    EXPECT_EQ(active_ids(), guest_id_);
    EXPECT_EQ(text("SELECT avatar_key FROM student_profiles WHERE id = '" + inactive + "'"), "fox");
    EXPECT_EQ(count("SELECT COUNT(*) FROM student_profiles WHERE user_id IS NOT NULL"), 0);
}

TEST_F(ProfileStore, MissingIdsAndTheLastProfile) {
    const std::string before = snapshot();
    // An unknown id gives this same text for activation, edit and deletion, because the look-up
    // error is passed on behind a common prefix.
    const std::string missing = "Student profile not found: Query returned no rows";
    // With one profile the count refusal comes first, for any id.
    EXPECT_EQ(error("delete_student_profile", R"({"profileId":")" + guest_id_ + R"("})"), kLastProfile);
    // The number of profiles is checked before the id is looked up, so an unknown id gets the same
    // refusal as the guest's.
    EXPECT_EQ(error("delete_student_profile", R"({"profileId":"nobody"})"), kLastProfile);
    EXPECT_EQ(error("set_active_student_profile", R"({"profileId":"nobody"})"), missing);
    EXPECT_EQ(error("update_student_profile",
                    R"({"input":{"id":"nobody","displayName":"A","preferredLanguage":"en","targetWpm":30}})"),
              missing);
    // Validation comes before the look-up.
    EXPECT_EQ(error("update_student_profile",
                    R"({"input":{"id":"nobody","displayName":"A","preferredLanguage":"en","targetWpm":3}})"),
              kTargetRule);
    // Ids are not trimmed: a leading space turns an existing id into an unknown one.
    EXPECT_EQ(error("set_active_student_profile", R"({"profileId":" )" + guest_id_ + R"("})"), missing);
    EXPECT_EQ(snapshot(), before);
    // With two profiles the count check passes, so deleting an unknown id now gets as far as the
    // look-up.
    create_named("Second", false);
    const std::string two = snapshot();
    EXPECT_EQ(error("delete_student_profile", R"({"profileId":"nobody"})"), missing);
    EXPECT_EQ(snapshot(), two);
}

TEST_F(ProfileStore, OneActiveProfileThroughEveryOperation) {
    const std::string b = create_named("B");
    const std::string c = create_named("C", false);
    // The dates make B the oldest, then C, then the guest, which differs from the order of
    // creation. An heir chosen by insertion order would therefore be the guest and the test would
    // notice.
    exec("UPDATE student_profiles SET created_at = CASE id WHEN '" + guest_id_ +
         "' THEN '2020-01-03' WHEN '" + b + "' THEN '2020-01-01' ELSE '2020-01-02' END");
    const std::string outbox = text("SELECT COUNT(*) FROM sync_queue");
    struct Step {
        const char* command;
        std::string id;
        std::string active_after;
    };
    // The steps build on each other. Once C is active, deleting it leaves the guest from
    // 2020-01-03 and B from 2020-01-01, so B takes over. Deleting the guest then leaves B as it
    // was.
    const Step steps[] = {
        {"set_active_student_profile", c, c},
        {"set_active_student_profile", c, c},         // already active: stays the only one
        {"set_active_student_profile", "nobody", c},  // fails, nothing moves
        {"delete_student_profile", c, b},             // active one: the oldest of the two left takes over
        {"delete_student_profile", guest_id_, b},     // inactive one: flag untouched
    };
    for (const Step& s : steps) {
        // Taken before each step to show that moving the active flag does not count as an edit:
        // the update times must stay as they are, also when the activation fails.
        const std::string updated = text("SELECT group_concat(updated_at) FROM student_profiles");
        (void)call(s.command, R"({"profileId":")" + s.id + R"("})");
        EXPECT_EQ(active_ids(), s.active_after) << s.command << " " << s.id;
        // The step with the unknown id is meant to fail, so the call's result is ignored and each
        // step is judged by the stored flags alone.
        EXPECT_EQ(count("SELECT COUNT(*) FROM student_profiles WHERE is_active = 1"), 1);
        if (std::string(s.command) == "set_active_student_profile") {
            EXPECT_EQ(text("SELECT group_concat(updated_at) FROM student_profiles"), updated);
        }
    }
    EXPECT_EQ(text("SELECT COUNT(*) FROM sync_queue"), outbox);  // activation and deletion queue nothing
    // B is the last profile left and already active; activating it again still succeeds and
    // returns the profile.
    EXPECT_EQ(json_text_field(ok("set_active_student_profile", R"({"profileId":")" + b + R"("})"), "id"), b);
}

TEST_F(ProfileStore, DeleteCascadesToTheStudentsRowsButKeepsItsOutbox) {
    const std::string doomed = create_named("Doomed", false);
    // Both students get a row in each dependent table. The guest's rows are there to show that the
    // deletion removes only those of the deleted student.
    for (const std::string& id : {doomed, guest_id_}) {
        exec("INSERT INTO lesson_progress (id, student_id, lesson_id) VALUES ('lp-" + id + "', '" + id +
             "', 'lesson-en-01');"
             "INSERT INTO practice_sessions (id, student_id, layout_id, started_at, duration_sec, gross_wpm, "
             "net_wpm, accuracy, keystrokes_total, errors_uncorrected) VALUES ('ps-" +
             id + "', '" + id +
             "', 'layout-en-qwerty', 'x', 1, 1, 1, 1, 1, 0);"
             "INSERT INTO typing_test_results (id, student_id, layout_id, started_at, completed_at, "
             "duration_sec, "
             "gross_wpm, net_wpm, cpm, accuracy, chars_correct, chars_incorrect) VALUES ('tr-" +
             id + "', '" + id + "', 'layout-en-qwerty', 'x', 'y', 1, 1, 1, 1, 1, 1, 0);");
    }
    // A successful deletion replies with a JSON null rather than the deleted profile.
    EXPECT_EQ(ok("delete_student_profile", R"({"profileId":")" + doomed + R"("})"), "null");
    for (const char* table : {"lesson_progress", "practice_sessions", "typing_test_results"}) {
        // With one row per student at the start, the joined ids equal the guest's id only if
        // exactly the other row has gone.
        EXPECT_EQ(text(std::string("SELECT group_concat(student_id) FROM ") + table), guest_id_) << table;
    }
    // This is the event from creating the profile. It survives the deletion, and the total of 1
    // below shows that deleting adds no event.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sync_queue WHERE entity_id = '" + doomed + "'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sync_queue"), 1);
}

TEST_F(ProfileStore, ListPutsTheActiveFirstThenNamesInByteOrder) {
    // Removes the guest through SQL, since the command refuses to delete the last profile. The
    // order below then depends only on the five inserted rows.
    exec("DELETE FROM student_profiles");
    exec(
        "INSERT INTO student_profiles (id, display_name, is_active) VALUES "
        "('1', 'abe', 0), ('2', 'Zed', 0), ('3', '\xE0\xA4\x85mit', 0), ('4', 'middle', 1), ('5', 'Abe', 0)");
    const std::string body = ok("list_student_profiles", "{}");
    std::string names;
    // Each search starts one character past the last match, and the field is read from the text
    // that begins at the match. The names are thus collected in reply order.
    for (size_t at = body.find("\"displayName\":\""); at != std::string::npos;
         at = body.find("\"displayName\":\"", at + 1)) {
        names += json_text_field(body.substr(at), "displayName") + ",";
    }
    // The active profile comes first although its name would sort after "abe". The others follow
    // the values of their first bytes: A is 0x41, Z is 0x5A, a is 0x61 and the Devanagari letter
    // begins with 0xE0.
    EXPECT_EQ(names, "middle,Abe,Zed,abe,\xE0\xA4\x85mit,");
    exec("DELETE FROM student_profiles");
    // With no profiles the reply is an empty array, not an error.
    EXPECT_EQ(ok("list_student_profiles", "{}"), "[]");
}

TEST_F(ProfileStore, UnreadableStoredRowsAreErrorsNotCrashes) {
    struct Case {
        std::string corruption;
        std::string expected;
    };
    // SQLite accepts all three values. The first is text that is not valid UTF-8 and is reported
    // as an invalid Text; the second stays a blob in a text column; the third cannot become an
    // integer without loss and so stays a real number. The index in each message is the column's
    // position in the query, counted from 0.
    const Case cases[] = {
        {"UPDATE student_profiles SET display_name = CAST(X'FF41' AS TEXT)",
         "Failed to map profile row: Invalid column type Text at index: 2, name: display_name"},
        {"UPDATE student_profiles SET avatar_key = X'00'",
         "Failed to map profile row: Invalid column type Blob at index: 10, name: avatar_key"},
        {"UPDATE student_profiles SET target_wpm = 35.5",
         "Failed to map profile row: Invalid column type Real at index: 12, name: target_wpm"},
    };
    for (const Case& c : cases) {
        const std::string before = snapshot();
        exec(c.corruption);
        EXPECT_EQ(error("list_student_profiles", "{}"), c.expected);
        // Activation reads the same columns, so the same reason appears behind its own prefix. It
        // is cut out of the list's message to avoid writing it twice.
        EXPECT_EQ(error("set_active_student_profile", R"({"profileId":")" + guest_id_ + R"("})"),
                  "Student profile not found: " +
                      c.expected.substr(std::string("Failed to map profile row: ").size()));
        // Repairs all three columns whichever one was damaged, so that each case starts from the
        // guest's usual values. The comparison below confirms that nothing else had changed.
        exec(
            "UPDATE student_profiles SET display_name = 'Guest Student', avatar_key = 'default', target_wpm "
            "= 35");
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(ProfileStore, AFailingStepRollsBackTheWholeOperation) {
    // A second, inactive profile is needed: it is the target of the edit and the activation, and
    // it keeps the deletion of the guest from being refused as the last profile.
    const std::string other = create_named("Other", false);
    exec("DELETE FROM sync_queue");
    struct Case {
        std::string trigger;  // body of a BEFORE trigger that refuses the step
        std::string command, args, expected;
    };
    const std::string create_args =
        R"({"input":{"displayName":"New","preferredLanguage":"en","targetWpm":30}})";
    const std::string update_args = R"({"input":{"id":")" + other +
                                    R"(","displayName":"Renamed","preferredLanguage":"en","targetWpm":30}})";
    // Each trigger refuses one step, and its message must appear behind the prefix of that step.
    // The WHEN clause on is_active lets a flag be cleared and refuses only the setting of one. In
    // the last case that stops the choice of an heir, and the guest must still be present and
    // active afterwards.
    const Case cases[] = {
        {"BEFORE INSERT ON sync_queue BEGIN SELECT RAISE(ABORT, 'outbox refused'); END",
         "create_student_profile", create_args, "Failed to enqueue profile sync event: outbox refused"},
        {"BEFORE INSERT ON sync_queue BEGIN SELECT RAISE(ABORT, 'outbox refused'); END",
         "update_student_profile", update_args, "Failed to enqueue profile sync event: outbox refused"},
        {"BEFORE INSERT ON student_profiles BEGIN SELECT RAISE(ABORT, 'no insert'); END",
         "create_student_profile", create_args, "Failed to insert student profile: no insert"},
        {"BEFORE UPDATE OF display_name ON student_profiles BEGIN SELECT RAISE(ABORT, 'no edit'); END",
         "update_student_profile", update_args, "Failed to update student profile: no edit"},
        {"BEFORE UPDATE OF is_active ON student_profiles WHEN NEW.is_active = 1 BEGIN "
         "SELECT RAISE(ABORT, 'no flag'); END",
         "set_active_student_profile", R"({"profileId":")" + other + R"("})",
         "Failed to set active profile: no flag"},
        {"BEFORE DELETE ON student_profiles BEGIN SELECT RAISE(ABORT, 'no delete'); END",
         "delete_student_profile", R"({"profileId":")" + guest_id_ + R"("})",
         "Failed to delete profile: no delete"},
        {"BEFORE UPDATE OF is_active ON student_profiles WHEN NEW.is_active = 1 BEGIN "
         "SELECT RAISE(ABORT, 'no heir'); END",
         "delete_student_profile", R"({"profileId":")" + guest_id_ + R"("})",
         "Failed to activate fallback profile: no heir"},
    };
    for (const Case& c : cases) {
        // Taken before the trigger exists and compared after it has been dropped, so only the
        // effect of the command can show. As each case leaves the store unchanged, the next one
        // can use the same ids.
        const std::string before = snapshot();
        exec("CREATE TRIGGER refuse " + c.trigger);
        EXPECT_EQ(error(c.command, c.args), c.expected);
        exec("DROP TRIGGER refuse");
        EXPECT_EQ(snapshot(), before) << c.expected;
        EXPECT_EQ(count("SELECT COUNT(*) FROM student_profiles WHERE is_active = 1"), 1);
        // Unchanged rows alone would not show that the transaction has ended; one left open would
        // still be running when the next command begins. The guard lives only for this pass of the
        // loop.
        auto guard = db_->lock();
        EXPECT_FALSE(guard->conn().in_transaction());
    }
}

}  // namespace
}  // namespace velmoran::profiles
