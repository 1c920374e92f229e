#pragma once
// The content manifest: the server's list of courses, lessons and passages that the content pull
// adds to or updates in the local tables. A body is read whole or refused whole.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "json/record.h"
#include "passages/passages.h"
#include "util/result.h"

namespace velmoran::sync {

// The columns are those of the local tables that the content pull writes.
struct RemoteCourse {
    std::string id;
    std::string code;
    std::string title;
    std::string language;
    std::string layoutCode;
    int64_t sortOrder = 0;
    int64_t version = 0;

    static constexpr auto fields() {
        using T = RemoteCourse;
        return json::fields("RemoteCourse",
                            json::field("id", &T::id, "id"),
                            json::field("code", &T::code, "code"),
                            json::field("title", &T::title, "title"),
                            json::field("language", &T::language, "language"),
                            json::field("layoutCode", &T::layoutCode, "layout_code"),
                            json::field("sortOrder", &T::sortOrder, "sort_order"),
                            json::field("version", &T::version, "version"));
    }
};

struct RemoteLesson {
    std::string id;
    std::string courseId;
    std::string title;
    std::string lessonType;
    std::string targetKeysJson;  // a JSON text carried as a string; stored as received
    std::string contentText;
    double minAccuracy = 0.0;
    int64_t minWpm = 0;
    int64_t sortOrder = 0;
    int64_t version = 0;  // read, not stored: lessons keep no version

    static constexpr auto fields() {
        using T = RemoteLesson;
        return json::fields("RemoteLesson",
                            json::field("id", &T::id, "id"),
                            json::field("courseId", &T::courseId, "course_id"),
                            json::field("title", &T::title, "title"),
                            json::field("lessonType", &T::lessonType, "lesson_type"),
                            json::field("targetKeysJson", &T::targetKeysJson, "target_keys_json"),
                            json::field("contentText", &T::contentText, "content_text"),
                            json::field("minAccuracy", &T::minAccuracy, "min_accuracy"),
                            json::field("minWpm", &T::minWpm, "min_wpm"),
                            json::field("sortOrder", &T::sortOrder, "sort_order"),
                            json::field("version", &T::version));
    }
};

// A passage as the local list holds it, and the server's version of it.
struct RemotePassage : passages::Passage {
    int64_t version = 0;

    static constexpr auto fields() {
        return json::fields("RemotePassage",
                            passages::Passage::fields(),
                            json::field("version", &RemotePassage::version, "version"));
    }
};

struct RemoteContentManifest {
    std::vector<RemoteCourse> courses;
    std::vector<RemoteLesson> lessons;
    std::vector<RemotePassage> passages;

    static constexpr auto fields() {
        using T = RemoteContentManifest;
        return json::fields("RemoteContentManifest",
                            json::defaulted("courses", &T::courses),
                            json::defaulted("lessons", &T::lessons),
                            json::defaulted("passages", &T::passages));
    }
    // One complete reply body; the reader's error text on any fault.
    static Result<RemoteContentManifest> from_json_bytes(std::string_view body) {
        return json::read_text<RemoteContentManifest>(body);
    }
};

}  // namespace velmoran::sync
