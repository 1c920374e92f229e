/*
 * Ties JSON key names to the members of the manifest structs, one table per struct, and turns a
 * reply body into a RemoteContentManifest. The manifest's table holds lists of the three element
 * types, whose own tables describe what each entry must contain. from_json_bytes is the entry
 * point and hands the body to the generic JSON reader.
 */
#include "sync/manifest.h"

namespace velmoran::sync {

// The table is a function-local static: built on the first call, with initialisation that is safe
// across threads, then shared by reference until the program ends.
const json::Record<RemoteCourse>& RemoteCourse::json_record() {
    static const json::Record<RemoteCourse> r{
        "RemoteCourse",
        {json::required("id", &RemoteCourse::id), json::required("code", &RemoteCourse::code),
         json::required("title", &RemoteCourse::title), json::required("language", &RemoteCourse::language),
         json::required("layoutCode", &RemoteCourse::layoutCode),
         json::required("sortOrder", &RemoteCourse::sortOrder),
         json::required("version", &RemoteCourse::version)}};
    return r;
}

const json::Record<RemoteLesson>& RemoteLesson::json_record() {
    static const json::Record<RemoteLesson> r{
        "RemoteLesson",
        {json::required("id", &RemoteLesson::id), json::required("courseId", &RemoteLesson::courseId),
         json::required("title", &RemoteLesson::title),
         json::required("lessonType", &RemoteLesson::lessonType),
         json::required("targetKeysJson", &RemoteLesson::targetKeysJson),
         json::required("contentText", &RemoteLesson::contentText),
         json::required("minAccuracy", &RemoteLesson::minAccuracy),
         json::required("minWpm", &RemoteLesson::minWpm),
         json::required("sortOrder", &RemoteLesson::sortOrder),
         json::required("version", &RemoteLesson::version)}};
    return r;
}

// Only version is declared in RemotePassage itself; the other members are inherited from
// passages::Passage. They are listed by hand, so a member added to Passage needs its own entry
// here.
const json::Record<RemotePassage>& RemotePassage::json_record() {
    static const json::Record<RemotePassage> r{
        "RemotePassage",
        {json::required("id", &RemotePassage::id), json::required("title", &RemotePassage::title),
         json::required("language", &RemotePassage::language),
         json::required("category", &RemotePassage::category),
         json::required("difficulty", &RemotePassage::difficulty),
         json::required("contentText", &RemotePassage::contentText),
         json::required("wordCount", &RemotePassage::wordCount),
         json::required("version", &RemotePassage::version)}};
    return r;
}

// The lists are defaulted while the fields inside their elements are required: a body without
// "passages" gives an empty passage list.
const json::Record<RemoteContentManifest>& RemoteContentManifest::json_record() {
    static const json::Record<RemoteContentManifest> r{
        "RemoteContentManifest",
        {json::defaulted("courses", &RemoteContentManifest::courses, std::vector<RemoteCourse>{}),
         json::defaulted("lessons", &RemoteContentManifest::lessons, std::vector<RemoteLesson>{}),
         json::defaulted("passages", &RemoteContentManifest::passages, std::vector<RemotePassage>{})}};
    return r;
}

Result<RemoteContentManifest> RemoteContentManifest::from_json_bytes(std::string_view body) {
    return json::read_text<RemoteContentManifest>(body);
}

}  // namespace velmoran::sync
