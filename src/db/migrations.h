#pragma once
#include "db/sqlite.h"
#include "util/result.h"

namespace velmoran::db {

// "CREATE TABLE IF NOT EXISTS schema_migrations" and every migration that has no record yet,
// each in its own transaction together with its record.
Status apply_migrations(const Connection& conn);

}  // namespace velmoran::db
