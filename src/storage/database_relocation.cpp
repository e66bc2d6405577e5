#include "storage/database_relocation.h"
#include "common/private_files.h"
#include "storage/stale_temporaries.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/durable_file.h"
#include "common/json.h"
#include "common/random_name.h"
#include "common/sqlite_database.h"

namespace tavorin::storage {

namespace testing_hooks {
void (*before_database_backup)(const std::string& source) = nullptr;
}  // namespace testing_hooks

namespace {

namespace fs = std::filesystem;

// How long a backup keeps retrying while the source is locked (a checkpoint or a
// recovery in another connection); writers in WAL mode never block it.
constexpr int kBusyRetries = 200;
constexpr int kBusyPauseMs = 50;

std::string path_text(const fs::path& path) { return sanitize_utf8(path.native()); }

bool same_file(const fs::path& a, const fs::path& b) {
  struct stat sa, sb;
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Creates the temporary name exclusively and without following a link, so the
// backup can only ever write into a fresh file of its own.
Status create_fresh_file(const fs::path& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPrivateFileMode);
  if (fd < 0) return fail(std::strerror(errno));
  ::close(fd);
  return ok_status();
}

// One read transaction over the source (step -1): a snapshot that includes the
// committed WAL content and is not restarted by concurrent writers.
Status backup(const fs::path& source, const fs::path& target) {
  TAVORIN_TRY(auto from, sqlite::Connection::open(source, {.flags = SQLITE_OPEN_READONLY, .busy_timeout_ms = 5000}));
  TAVORIN_TRY(auto to, sqlite::Connection::open(target, {.flags = SQLITE_OPEN_READWRITE, .busy_timeout_ms = 0}));
  sqlite3_backup* job = sqlite3_backup_init(to.handle(), "main", from.handle(), "main");
  if (!job) return fail(to.last_error());
  if (testing_hooks::before_database_backup) testing_hooks::before_database_backup(source.native());
  int rc = SQLITE_OK;
  for (int attempt = 0; attempt <= kBusyRetries; ++attempt) {
    rc = sqlite3_backup_step(job, -1);
    if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED) break;
    sqlite3_sleep(kBusyPauseMs);
  }
  sqlite3_backup_finish(job);
  if (rc != SQLITE_DONE) return fail(to.last_error());
  return to.close();
}

Status remove_if_present(const fs::path& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return fail(std::strerror(errno));
  return ok_status();
}

Status copy_database(const fs::path& source, const fs::path& destination) {
  fs::path temp = destination.parent_path() / ("." + destination.filename().native() + ".copy-" + random_hex_name(8));
  auto attempt = [&]() -> Status {
    TAVORIN_CHECK(create_fresh_file(temp));
    TAVORIN_CHECK(backup(source, temp));
    // The old journal files go before the new database takes the name: a WAL
    // left beside it would be replayed into pages it was never written for.
    for (const char* suffix : {"-wal", "-shm"}) TAVORIN_CHECK(remove_if_present(destination.native() + suffix));
    return rename_durably(temp, destination);
  };
  Status done = attempt();
  if (!done) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) ::unlink((temp.native() + suffix).c_str());
    return fail("Could not copy " + path_text(source) + ": " + done.error());
  }
  return ok_status();
}

Result<fs::path> folder_of(const fs::path& file, const char* unresolved) {
  fs::path folder = file.parent_path();
  if (folder.empty()) return fail(unresolved);
  return folder;
}

// Whether the new configuration names other databases than the ones this
// process opened at start-up (or, before start-up filled them, than the current
// configuration names).
bool moves_process_databases(const StoragePaths& current, const StoragePaths& next) {
  auto held = current_storage_paths();
  const StoragePaths& in_use = held ? *held : current;
  return fs::path(in_use.workspace_root) != fs::path(next.workspace_root) ||
         fs::path(in_use.files_db_path) != fs::path(next.files_db_path);
}

}  // namespace

Result<bool> copy_database_bundle(const fs::path& source_dir, const fs::path& destination_dir,
                                  const std::string& name) {
  if (auto made = create_private_directories(destination_dir); !made)
    return fail("Could not create database directory: " + made.error());
  // A copy that a killed relocation left here is ours and would only take space.
  remove_stale_database_copies(destination_dir);
  fs::path source = source_dir / name, destination = destination_dir / name;
  struct stat st;
  if (::stat(source.c_str(), &st) != 0) return false;
  if (same_file(source, destination)) return false;
  TAVORIN_CHECK(copy_database(source, destination));
  return true;
}

Result<Relocation> relocate_databases(const StoragePaths& current, const StorageConfig& proposed,
                                      const fs::path& app_config_dir) {
  Relocation relocation;
  TAVORIN_TRY(relocation.next, resolve_storage_paths(app_config_dir, proposed, LinkHandling::kProve));
  const StoragePaths& next = relocation.next;

  TAVORIN_TRY(auto workspace_from,
              folder_of(fs::path(current.workspace_root) / kWorkspaceDbFileName, kCurrentWorkspaceDbDirUnresolved));
  TAVORIN_TRY(auto workspace_to,
              folder_of(fs::path(next.workspace_root) / kWorkspaceDbFileName, kNextWorkspaceDbDirUnresolved));
  TAVORIN_TRY(auto files_from, folder_of(current.files_db_path, kCurrentFilesDbDirUnresolved));
  TAVORIN_TRY(auto files_to, folder_of(next.files_db_path, kNextFilesDbDirUnresolved));

  if (moves_process_databases(current, next)) relocation.freeze = std::make_unique<RelocationFreeze>();
  std::vector<fs::path> destinations;
  if (workspace_from != workspace_to) destinations.push_back(workspace_to);
  if (files_from != files_to) destinations.push_back(files_to);
  if (destinations.empty()) return relocation;
  TAVORIN_CHECK(note_relocation_destinations(app_config_dir, destinations));
  auto copied = [&]() -> Status {
    if (workspace_from != workspace_to)
      TAVORIN_CHECK(copy_database_bundle(workspace_from, workspace_to, kWorkspaceDbFileName));
    if (files_from != files_to) TAVORIN_CHECK(copy_database_bundle(files_from, files_to, kFilesDbFileName));
    return ok_status();
  }();
  clear_relocation_note(app_config_dir);
  if (!copied) return copied.take_error();
  return relocation;
}

}  // namespace tavorin::storage
