// Where the files database lives, how a connection to it is opened, and the
// small shared pieces of the file-asset code (URIs, asset ids, timestamps).
//
// Every call opens its own connection to the file named by the storage paths
// and closes it when it ends; nothing is pooled or cached between calls, so a
// relocated files database takes effect with the storage paths (after a
// relaunch). Foreign keys are on for every connection (the process registers
// that as an automatic extension), which the chunk and blob cascades rely on.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/result.h"
#include "common/sqlite_database.h"

namespace tavorin::files {

// Where the files database lives. Commands take a fresh copy per call.
struct FilesDbLocation {
  std::string path;
};

// The files database of the process-wide storage paths; fails with the storage
// paths' own sentence ("Storage paths are not initialized.", ...).
Result<FilesDbLocation> current_files_db();

inline constexpr std::string_view kAssetTypeDocument = "document";
inline constexpr std::string_view kAssetTypeRecording = "recording";

// "tavorin-files://" + type + "/" + id. The id goes in as it is (no escaping):
// the URI only names content, nothing resolves it to a path or serves it.
std::string files_uri(std::string_view asset_type, std::string_view asset_id);

// Asset ids arrive from JSON, which can carry NUL and other control characters;
// such an id would be cut short or turned into a strange file name by anything
// that later builds a path from it, so the commands refuse it.
inline constexpr const char* kAssetIdControlCharacters = "Asset ids must not contain NUL or control characters.";
Status check_asset_id(std::string_view asset_id);

// The cause of a single-row read that found nothing.
inline constexpr const char* kNoRows = "Query returned no rows";

// UTC time as RFC 3339 ("2024-05-01T10:20:30.5Z": the fraction only when not
// zero, trailing zeros dropped); "1970-01-01T00:00:00Z" outside the years 0..9999.
// Whole seconds and nanoseconds apart, so times far outside the clock's range
// can be written (and refused) too.
std::string rfc3339_utc(std::chrono::sys_seconds seconds, uint32_t nanoseconds);
std::string now_rfc3339();

using sqlite::Statement;
using sqlite::WriteTransaction;

// Opens the files database read-write (created when missing), URI names
// allowed, no connection mutex, 5000 ms busy timeout. Every call opens its own.
// Error: "Could not open files database: " + cause.
Result<sqlite::Connection> open_files_database(const FilesDbLocation& location);

}  // namespace tavorin::files
