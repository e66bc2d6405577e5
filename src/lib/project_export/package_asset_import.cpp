/*
 * Copies documents and recordings from a package folder into the files database, once the folder
 * is found in a process-wide set of chosen ones. The command parses its arguments, checks the
 * folder, takes the write permit and hands the list on. Kinds and ids of the whole list are
 * checked first, then the documents go in under one transaction, then the recordings one by one.
 * Both are opened by the same walk from folder to folder.
 */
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

// Hold this around any use of chosen_folders(), which does no locking of its own.
std::mutex chosen_mutex;
std::set<std::string>& chosen_folders() {
  static std::set<std::string> folders;
  return folders;
}

// Gives different spellings of a folder one key: /a/b/, /a/./b and /a/x/../b all become /a/b. Only
// the text is compared, so a folder reached through a link has a key of its own. The root keeps
// its slash.
std::string folder_key(const fs::path& folder) {
  std::string key = folder.lexically_normal().string();
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  return key;
}

Error read_failed(std::string_view relative, const std::string& cause) {
  return fail(kReadExportFile + std::string(relative) + ": " + cause);
}

// Splits at the slashes, so a/b/c gives a, b and c. There is at least one part even without a
// slash, which parts.back() in open_package_file relies on.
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

Result<OpenPackageFile> open_package_file(const fs::path& folder, std::string_view relative) {
  TAVORIN_TRY(auto checked, normalize_export_relative_path(relative));
  auto parts = split_checked(checked);
  // The chosen folder itself may be reached through a link; the ban on links starts with the parts
  // below it.
  UniqueFd current(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!current.ok()) return read_failed(relative, errno_text(errno));
  // O_NOFOLLOW covers just the last component of a path, so the walk opens one part at a time,
  // each relative to the descriptor of the folder above.
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    UniqueFd next(::openat(current.get(), parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next.ok()) return read_failed(relative, errno_text(errno));
    current = std::move(next);
  }
  // Non-blocking, so a pipe planted under the name cannot hold the open.
  UniqueFd fd(::openat(current.get(), parts.back().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  // Opening a link under O_NOFOLLOW fails with ELOOP; it gets the same sentence as the type check
  // below.
  if (!fd.ok()) return read_failed(relative, errno == ELOOP ? kNotARegularFile : errno_text(errno));
  struct stat info {};
  // Asking the open descriptor, not the name, makes sure that the file checked is the file read
  // later.
  if (::fstat(fd.get(), &info) != 0) return read_failed(relative, errno_text(errno));
  if (!S_ISREG(info.st_mode)) return read_failed(relative, kNotARegularFile);
  if (static_cast<uint64_t>(info.st_size) > kMaxImportBytes) return fail(kImportTooLarge);
  return OpenPackageFile{std::move(fd), static_cast<uint64_t>(info.st_size)};
}

Result<std::string> read_package_file(const fs::path& folder, std::string_view relative) {
  TAVORIN_TRY(auto file, open_package_file(folder, relative));
  // The size is a first guess, since the file may change after fstat: reading goes on until read
  // answers 0. A file of 10 bytes fills the buffer, which then grows to 65,546 bytes, meets the
  // end and is cut back to 10.
  std::string bytes(static_cast<size_t>(file.size), '\0');
  size_t filled = 0;
  while (true) {
    if (filled == bytes.size()) bytes.resize(filled + (1 << 16));
    ssize_t n = ::read(file.fd.get(), bytes.data() + filled, bytes.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return read_failed(relative, errno_text(errno));
    if (n == 0) break;
    filled += static_cast<size_t>(n);
    // Repeats the limit for a file that grew after it was opened.
    if (filled > kMaxImportBytes) return fail(kImportTooLarge);
  }
  bytes.resize(filled);
  return bytes;
}

namespace {

// Reads the open package file piece by piece for the streaming writer.
files::ByteSource package_file_source(const OpenPackageFile& file, const std::string& relative) {
  // The source holds references, so the file and the path must outlive it. It fills the whole span
  // unless the file ends, so a count below the span's size means the end.
  return [&file, &relative](std::span<uint8_t> into) -> Result<size_t> {
    size_t filled = 0;
    while (filled < into.size()) {
      ssize_t n = ::read(file.fd.get(), into.data() + filled, into.size() - filled);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return read_failed(relative, errno_text(errno));
      if (n == 0) break;
      filled += static_cast<size_t>(n);
    }
    return filled;
  };
}

Status store_documents(const files::FilesDbLocation& location, const PackageFilesImport& request) {
  bool any = false;
  // A list of recordings alone needs no transaction here.
  for (const auto& file : request.files) any = any || file.kind == "document";
  if (!any) return ok_status();
  TAVORIN_TRY(auto db, files::open_files_database(location));
  // One transaction for every document: a package of many files pays for one
  // commit (and its flushes to the disk) instead of one each.
  auto tx = files::WriteTransaction::begin(db);
  if (!tx) return fail(files::kUpsertFailed + tx.error());
  for (const auto& file : request.files) {
    if (file.kind != "document") continue;
    TAVORIN_TRY(auto opened, open_package_file(request.folder, file.path));
    files::AssetFields fields{file.asset_id, request.project_id, file.asset_id, file.name, file.mime_type};
    TAVORIN_CHECK(files::stream_document_blob(db, fields, opened.size, package_file_source(opened, file.path)));
  }
  // Until this line no document is committed, and each earlier error returns without reaching it.
  if (auto done = tx->commit(); !done) return fail(files::kSaveBlobFailed + done.error());
  return ok_status();
}

}  // namespace

Result<std::vector<std::string>> import_package_files(const files::FilesDbLocation& location,
                                                      const PackageFilesImport& request) {
  for (const auto& file : request.files) {
    if (file.kind != "document" && file.kind != "recording") return fail(kUnknownPackageFileKind + file.kind);
    TAVORIN_CHECK(files::check_asset_id(file.asset_id));
  }
  TAVORIN_CHECK(store_documents(location, request));
  std::vector<std::string> uris;
  std::vector<std::string> recordings;
  // The documents are already committed when this runs, so they are deleted by id rather than
  // rolled back. Results are dropped so that the caller gets the error that led here.
  auto undo = [&] {
    for (const auto& file : request.files)
      if (file.kind == "document") (void)files::delete_file_asset_record(location, file.asset_id);
    for (const auto& id : recordings) (void)files::delete_file_asset_record(location, id);
  };
  // This second pass puts the URIs in list order, although documents are stored first: for a
  // recording followed by a document, the recording's URI still comes first.
  for (const auto& file : request.files) {
    if (file.kind == "document") {
      uris.push_back(files::files_uri(files::kAssetTypeDocument, file.asset_id));
      continue;
    }
    auto bytes = read_package_file(request.folder, file.path);
    if (!bytes) {
      undo();
      return bytes.take_error();
    }
    std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
    auto uri = files::import_recording_wav_bytes(location, request.project_id, file.asset_id, data);
    if (!uri) {
      undo();
      return uri.take_error();
    }
    // Added only after the import succeeded, so undo covers just the recordings this call stored.
    recordings.push_back(file.asset_id);
    uris.push_back(std::move(uri).value());
  }
  return uris;
}

Result<Json> import_project_package_files(CommandCall& call) {
  Args args(call);
  PackageFilesImport request;
  TAVORIN_TRY(auto folder, args.required_string("folderPath"));
  request.folder = folder;
  TAVORIN_TRY(request.project_id, args.required_string("projectId"));
  TAVORIN_TRY(auto list, args.required_array("files"));
  for (auto& item : list) {
    if (!item.is_object()) return args.type_error("files", item, "struct PackageFile");
    PackageFile file;
    // One table drives lookup, type check and move. Its order decides which error is reported: an
    // item without path and kind is refused for path.
    for (auto [key, field] :
         {std::pair{"path", &file.path}, std::pair{"kind", &file.kind}, std::pair{"assetId", &file.asset_id},
          std::pair{"name", &file.name}, std::pair{"mimeType", &file.mime_type}}) {
      auto found = item.find(key);
      if (found == item.end())
        return fail("invalid args `files` for command `" + call.name + "`: missing field `" + key + "`");
      if (!found->is_string()) return args.type_error("files", *found, "a string");
      *field = std::move(found->get_ref<std::string&>());
    }
    request.files.push_back(std::move(file));
  }
  if (!is_chosen_import_folder(request.folder)) return fail(kImportFolderNotChosen + folder);
  // Held in a local until the function returns, so the permit also covers the deletions of a
  // failed import.
  TAVORIN_TRY(auto write_permit, storage::permit_database_write());
  TAVORIN_TRY(auto location, files::current_files_db());
  TAVORIN_TRY(auto uris, import_package_files(location, request));
  return Json(std::move(uris));
}

}  // namespace tavorin::lib
