// PLACEHOLDER: replaced by the storage-core work (storage.json, link handling,
// validation). Resolves the default locations only.
#include "storage/storage_paths.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>

namespace tavorin::storage {
namespace {
std::mutex g_mutex;
std::optional<StoragePaths> g_paths;

StoragePaths resolve_default() {
  std::filesystem::path base;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) base = x;
  else if (const char* h = std::getenv("HOME"); h && *h) base = std::filesystem::path(h) / ".config";
  else base = ".";
  auto app = base / "app.tavorin.desktop";
  auto ws = app / "workspace";
  std::filesystem::create_directories(ws);
  StoragePaths p;
  p.workspace_root = ws.string();
  p.workspace_db_path = (ws / "tavorin.db").string();
  p.files_db_path = (ws / "tavorin_files.db").string();
  p.workspace_db_connection = "sqlite:" + p.workspace_db_path;
  p.files_db_connection = "sqlite:" + p.files_db_path;
  p.workspace_mode = "default";
  p.files_database_mode = "same-as-workspace";
  return p;
}
}  // namespace

Json to_json(const DatabaseFileInfo& info) {
  return Json{{"filename", info.filename}, {"absolutePath", info.absolute_path}, {"byteSize", info.byte_size}};
}
Json to_json(const StoragePaths& p) {
  return Json{{"workspaceRoot", p.workspace_root}, {"workspaceDbPath", p.workspace_db_path},
              {"filesDbPath", p.files_db_path}, {"workspaceDbConnection", p.workspace_db_connection},
              {"filesDbConnection", p.files_db_connection}, {"workspaceMode", p.workspace_mode},
              {"filesDatabaseMode", p.files_database_mode}, {"workspaceDb", to_json(p.workspace_db)},
              {"filesDb", to_json(p.files_db)}};
}
Result<StoragePaths> bootstrap_storage_paths() {
  std::lock_guard lock(g_mutex);
  if (!g_paths) g_paths = resolve_default();
  return *g_paths;
}
Result<StoragePaths> refresh_storage_paths() { return resolve_default(); }
Result<StoragePaths> current_storage_paths() {
  std::lock_guard lock(g_mutex);
  if (!g_paths) return fail("Storage paths are not initialized.");
  return *g_paths;
}
}  // namespace tavorin::storage
