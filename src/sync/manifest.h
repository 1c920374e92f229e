#pragma once
// The content manifest: the server's list of courses, lessons and passages that the content pull
// adds to or updates in the local tables. A body is read whole or refused whole.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "json/record.h"
#include "util/result.h"

namespace velmoran::sync {

struct RemoteCourse {
    std::string id;
    std::string code;
    std::string title;
    std::string language;
    std::string layoutCode;
    int64_t sortOrder = 0;
    int64_t version = 0;

    static const json::Record<RemoteCourse>& json_record();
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

    static const json::Record<RemoteLesson>& json_record();
};

struct RemotePassage {
    std::string id;
    std::string title;
    std::string language;
    std::string category;
    std::string difficulty;
    std::string contentText;
    int64_t wordCount = 0;
    int64_t version = 0;

    static const json::Record<RemotePassage>& json_record();
};

struct RemoteContentManifest {
    std::vector<RemoteCourse> courses;
    std::vector<RemoteLesson> lessons;
    std::vector<RemotePassage> passages;

    static const json::Record<RemoteContentManifest>& json_record();
    // One complete reply body; the reader's error text on any fault.
    static Result<RemoteContentManifest> from_json_bytes(std::string_view body);
};

}  // namespace velmoran::sync
