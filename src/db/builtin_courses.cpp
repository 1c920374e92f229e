/*
 * Reports success without touching the connection, so no course is written.
 */
#include "db/seeding.h"

namespace velmoran::lessons {

Status seed_builtin_courses(const db::Connection&) { return {}; }

}  // namespace velmoran::lessons
