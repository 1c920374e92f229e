#pragma once
// Downloads the content manifest and upserts its courses, lessons and passages in one
// transaction. Never fails the sync pass: every fault skips the pull and writes nothing.

#include <chrono>
#include <cstddef>
#include <string_view>

#include "sync/manifest.h"

namespace velmoran::db {
class Database;
}

namespace velmoran::sync {

struct PullOutcome {
    bool committed = false;
    // Elements of the manifest's lists, written or not; meaningful only when committed.
    size_t lessons = 0;
    size_t passages = 0;
};

// Writes the manifest inside one transaction. A statement that fails loses only its element; when
// the engine has ended the transaction by itself the whole write is abandoned.
PullOutcome apply_manifest(db::Database& db, const RemoteContentManifest& manifest);

// GET <base>/api/v1/content/manifest/ (no credentials), then apply_manifest.
PullOutcome pull_content(db::Database& db, std::string_view api_base_url, std::chrono::milliseconds timeout);

}  // namespace velmoran::sync
