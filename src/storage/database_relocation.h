// Copying both databases to the folders of a proposed storage configuration.
//
// A copy is a consistent snapshot even while the running process writes to the
// source: SQLite's online backup reads the database (with whatever its WAL holds)
// in one read transaction into a temporary file in the destination folder; the
// file is synced and renamed over the destination name. So a copy is never torn,
// a symlink planted at the destination name is replaced rather than followed,
// and stale "-wal"/"-shm" files left at the destination are removed before the
// rename, so they can never be replayed into the new database. A source and
// destination that are the same file (same device and inode, whatever the
// spelling) are left alone.
//
// Relocations that move the databases this process uses close the write gate
// (relocation_guard.h) before the snapshot; the caller commits it once the new
// configuration is saved.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "common/result.h"
#include "storage/relocation_guard.h"
#include "storage/storage_config.h"
#include "storage/storage_paths.h"

namespace tavorin::storage {

inline constexpr const char* kCurrentWorkspaceDbDirUnresolved =
    "Could not resolve current workspace database directory.";
inline constexpr const char* kNextWorkspaceDbDirUnresolved = "Could not resolve next workspace database directory.";
inline constexpr const char* kCurrentFilesDbDirUnresolved = "Could not resolve current files database directory.";
inline constexpr const char* kNextFilesDbDirUnresolved = "Could not resolve next files database directory.";

struct Relocation {
  StoragePaths next;
  // Set when the databases the process opened at start-up are no longer the
  // ones the new configuration names; commit it after saving storage.json.
  std::unique_ptr<RelocationFreeze> freeze;
};

// Resolves the proposed locations (link handling prove) and copies each
// database whose real folder changes, the workspace database first. Answers the
// proposed locations, or the first error: those of resolve_storage_paths, the
// four "Could not resolve ... directory." sentences, and those of
// copy_database_bundle. Runs on the calling thread; a large database makes it slow.
Result<Relocation> relocate_databases(const StoragePaths& current, const StorageConfig& proposed,
                                      const std::filesystem::path& app_config_dir);

// Copies `name` from one folder to the other; answers whether a copy was made
// (false: no database at the source, or both names reach the same file).
// Errors: "Could not create database directory: " + cause, "Could not copy " +
// the source path + ": " + cause.
Result<bool> copy_database_bundle(const std::filesystem::path& source_dir, const std::filesystem::path& destination_dir,
                                  const std::string& name);

namespace testing_hooks {
// Called with the source path just before a backup starts reading it.
extern void (*before_database_backup)(const std::string& source);
}  // namespace testing_hooks

}  // namespace tavorin::storage
