/*
 * Reports success without touching the connection, so no passage is written.
 */
#include "db/seeding.h"

namespace velmoran::tests_repo {

Status seed_builtin_passages(const db::Connection&) { return {}; }

}  // namespace velmoran::tests_repo
