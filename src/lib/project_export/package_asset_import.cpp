#include "lib/project_export/package_asset_import.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <set>
#include <vector>

#include "common/file_descriptor.h"
#include "files/blob_store.h"
#include "files/recording_store.h"
#include "lib/project_export/project_export_commands.h"
#include "storage/relocation_guard.h"

namespace tavorin::lib {
namespace {

namespace fs = std::filesystem;

std::mutex chosen_mutex;
std::set<std::string>& chosen_folders() {
  static std::set<std::string> folders;
  return folders;
}

std::string folder_key(const fs::path& folder) {
  std::string key = folder.lexically_normal().string();
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  return key;
}

Error read_failed(std::string_view relative, const std::string& cause) {
  return fail(kReadExportFile + std::string(relative) + ": " + cause);
}

std::vector<std::string> split_checked(const std::string& checked) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= checked.size()) {
    size_t end = checked.find('/', start);
    if (end == std::string::npos) end = checked.size();
    parts.push_back(checked.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

}  // namespace

void remember_chosen_import_folder(const fs::path& folder) {
  std::lock_guard lock(chosen_mutex);
  chosen_folders().insert(folder_key(folder));
}

bool is_chosen_import_folder(const fs::path& folder) {
  std::lock_guard lock(chosen_mutex);
  return chosen_folders().contains(folder_key(folder));
}

Result<std::string> read_package_file(const fs::path& folder, std::string_view relative) {
  TAVORIN_TRY(auto checked, normalize_export_relative_path(relative));
  auto parts = split_checked(checked);
  UniqueFd current(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!current.ok()) return read_failed(relative, errno_text(errno));
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    UniqueFd next(::openat(current.get(), parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next.ok()) return read_failed(relative, errno_text(errno));
    current = std::move(next);
  }
  // Non-blocking, so a pipe planted under the name cannot hold the open.
  UniqueFd fd(::openat(current.get(), parts.back().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd.ok()) return read_failed(relative, errno == ELOOP ? kNotARegularFile : errno_text(errno));
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return read_failed(relative, errno_text(errno));
  if (!S_ISREG(info.st_mode)) return read_failed(relative, kNotARegularFile);
  if (static_cast<uint64_t>(info.st_size) > kMaxImportBytes) return fail(kImportTooLarge);
  std::string bytes(static_cast<size_t>(info.st_size), '\0');
  size_t filled = 0;
  while (true) {
    if (filled == bytes.size()) bytes.resize(filled + (1 << 16));
    ssize_t n = ::read(fd.get(), bytes.data() + filled, bytes.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return read_failed(relative, errno_text(errno));
    if (n == 0) break;
    filled += static_cast<size_t>(n);
    if (filled > kMaxImportBytes) return fail(kImportTooLarge);
  }
  bytes.resize(filled);
  return bytes;
}

Result<std::string> import_package_file(const files::FilesDbLocation& location, const PackageFileImport& request) {
  if (request.kind != "document" && request.kind != "recording") return fail(kUnknownPackageFileKind + request.kind);
  TAVORIN_CHECK(files::check_asset_id(request.asset_id));
  TAVORIN_TRY(auto bytes, read_package_file(request.folder, request.path));
  std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  if (request.kind == "recording")
    return files::import_recording_wav_bytes(location, request.project_id, request.asset_id, data);
  files::AssetFields fields{request.asset_id, request.project_id, request.asset_id, request.name, request.mime_type};
  TAVORIN_CHECK(files::save_document_blob(location, fields, data));
  return files::files_uri(files::kAssetTypeDocument, request.asset_id);
}

Result<Json> import_project_package_file(CommandCall& call) {
  Args args(call);
  PackageFileImport request;
  TAVORIN_TRY(auto folder, args.required_string("folderPath"));
  request.folder = folder;
  for (auto [key, field] : {std::pair{"path", &request.path}, std::pair{"kind", &request.kind},
                            std::pair{"assetId", &request.asset_id}, std::pair{"projectId", &request.project_id},
                            std::pair{"name", &request.name}, std::pair{"mimeType", &request.mime_type}}) {
    TAVORIN_TRY(auto value, args.required_string(key));
    *field = std::move(value);
  }
  if (!is_chosen_import_folder(request.folder)) return fail(kImportFolderNotChosen + folder);
  TAVORIN_TRY(auto write_permit, storage::permit_database_write());
  TAVORIN_TRY(auto location, files::current_files_db());
  TAVORIN_TRY(auto uri, import_package_file(location, request));
  return Json(std::move(uri));
}

}  // namespace tavorin::lib
