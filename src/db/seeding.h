#pragma once
// Built-in content seeding, run by the opening on the bare connection. Each inserts only what is
// missing, so a start on a complete database writes nothing.

#include "db/sqlite.h"
#include "util/result.h"

namespace velmoran::lessons {
Status seed_builtin_courses(const db::Connection& conn);
}

namespace velmoran::tests_repo {
Status seed_builtin_passages(const db::Connection& conn);
}
