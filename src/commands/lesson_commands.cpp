// The lesson commands: the lesson list with a student's progress, and a lesson attempt.

#include "commands/catalogue.h"
#include "lessons/lessons.h"

namespace velmoran::commands {

Result<std::string> list_lessons_with_progress(const Invocation& in) {
    VEL_ASSIGN_OR_RETURN(db::Database * db, in.db());
    VEL_ASSIGN_OR_RETURN(std::string student_id, in.text("studentId"));
    VEL_ASSIGN_OR_RETURN(auto list, lessons::list_lessons_for_student(*db, student_id));
    return list_to_reply_json(list);
}

Result<std::string> record_lesson_attempt(const Invocation& in) {
    VEL_ASSIGN_OR_RETURN(db::Database * db, in.db());
    VEL_ASSIGN_OR_RETURN(auto input, in.input<lessons::RecordLessonAttemptInput>());
    VEL_ASSIGN_OR_RETURN(auto result, lessons::record_attempt(*db, input));
    return result.to_reply_json();
}

}  // namespace velmoran::commands
