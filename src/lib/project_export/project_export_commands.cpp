#include "lib/project_export/project_export_commands.h"

#include "common/folder_pick.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <system_error>

#include "common/base64.h"
#include "common/file_descriptor.h"
#include "common/random_name.h"
#include "common/utf8.h"
#include "files/blob_store.h"
#include "files/recording_store.h"
#include "lib/project_export/package_asset_import.h"

namespace tavorin::lib {
namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxFolderNameLength = 96;
constexpr size_t kBinarySniffBytes = 8192;

bool is_separator(char c) { return c == '/' || c == '\\'; }

// The components of a path split at both separators, "." and empty ones dropped;
// nullopt when the path is not a plain relative one.
std::optional<std::vector<std::string>> relative_components(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return std::nullopt;
  if (!path.empty() && is_separator(path.front())) return std::nullopt;
  std::vector<std::string> kept;
  size_t start = 0;
  bool first = true;
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !is_separator(path[end])) ++end;
    std::string_view part = path.substr(start, end - start);
    // "C:", "C:x": a drive (or drive-relative) prefix on the platform that reads
    // these folders with drive letters.
    if (first && part.size() >= 2 && part[1] == ':' &&
        ((part[0] >= 'A' && part[0] <= 'Z') || (part[0] >= 'a' && part[0] <= 'z')))
      return std::nullopt;
    first = false;
    if (part == "..") return std::nullopt;
    if (!part.empty() && part != ".") kept.emplace_back(part);
    start = end + 1;
  }
  return kept;
}

std::string join_components(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& part : parts) {
    if (!out.empty()) out += '/';
    out += part;
  }
  return out;
}

// The decoding cause of the first invalid UTF-8 sequence, or nullopt when valid.
std::optional<std::string> utf8_error(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    Utf8Step step = decode_utf8(bytes, i);
    if (step.truncated) return "incomplete utf-8 byte sequence from index " + std::to_string(i);
    if (!step.valid)
      return "invalid utf-8 sequence of " + std::to_string(step.length) + " bytes from index " + std::to_string(i);
    i += step.length;
  }
  return std::nullopt;
}

// --- writing ----------------------------------------------------------------

// Opens (creating when missing) each folder of `parents` below `root` without
// following a link; answers the innermost folder.
Result<UniqueFd> open_parent_folders(int root, const std::vector<std::string>& parts) {
  UniqueFd current(::dup(root));
  if (!current.ok()) return fail(kCreateExportDirectoryFailed + errno_text(errno));
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    if (::mkdirat(current.get(), parts[i].c_str(), 0755) != 0 && errno != EEXIST)
      return fail(kCreateExportDirectoryFailed + errno_text(errno));
    UniqueFd next(::openat(current.get(), parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next.ok()) return fail(kCreateExportDirectoryFailed + errno_text(errno));
    current = std::move(next);
  }
  return current;
}

Result<std::string> export_file_bytes(const ProjectExportFile& file) {
  if (file.encoding == "base64") {
    auto decoded = base64_decode(file.content);
    if (!decoded) return fail(kDecodeExportFile + file.path + ": " + decoded.error());
    return std::move(decoded).value();
  }
  if (file.encoding == "utf8") return file.content;
  return fail(kUnsupportedEncoding + file.encoding);
}

bool is_asset_encoding(const std::string& encoding) {
  return encoding == kDocumentAssetEncoding || encoding == kRecordingAssetEncoding;
}

// Writes every piece to a file as it comes; a failed write is kept for the
// writer to answer with its own sentence.
class FdByteSink final : public ByteSink {
 public:
  explicit FdByteSink(int fd) : fd_(fd) {}
  void expect(uint64_t) override {}
  Status append(std::span<const uint8_t> bytes) override {
    size_t written = 0;
    while (written < bytes.size()) {
      ssize_t n = ::write(fd_, bytes.data() + written, bytes.size() - written);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        error_ = n < 0 ? errno : EIO;
        return fail(errno_text(error_));
      }
      written += static_cast<size_t>(n);
    }
    return ok_status();
  }
  int error() const { return error_; }

 private:
  int fd_;
  int error_ = 0;
};

// Each file is written under a temporary name beside its target and, once the
// files of its folder are written, renamed over its final name. A failed or
// interrupted write so never leaves half a file under a final name (nor a
// partial one of its own). Nothing is flushed to the disk: an export copies
// what the workspace keeps, as a file copy does, and a flush of the file
// system took seconds on a busy machine (it waits for every program's writes).
class PendingFiles {
 public:
  explicit PendingFiles(int root) : root_(root) {}
  PendingFiles(const PendingFiles&) = delete;
  PendingFiles& operator=(const PendingFiles&) = delete;
  ~PendingFiles() { discard(0); }

  Status write(const std::vector<std::string>& parts, std::string_view bytes, const std::string& shown_path) {
    return write_with(parts, shown_path, [&](ByteSink& sink) {
      return sink.append(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    });
  }

  // The file's bytes come from `produce`, piece by piece. A failure of the
  // write answers the write's sentence; any other failure of `produce` is
  // answered as it is.
  Status write_with(const std::vector<std::string>& parts, const std::string& shown_path,
                    const std::function<Status(ByteSink&)>& produce) {
    TAVORIN_TRY(int folder, folder_of(parts));
    std::string partial = "." + parts.back() + ".partial-" + random_uuid_v4();
    UniqueFd fd(::openat(folder, partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!fd.ok()) return write_failed(shown_path, errno);
    pending_.push_back({folder, partial, parts.back(), shown_path});
    FdByteSink sink(fd.get());
    auto produced = produce(sink);
    if (!produced) {
      discard(pending_.size() - 1);
      if (sink.error() != 0) return write_failed(shown_path, sink.error());
      return produced.take_error();
    }
    return ok_status();
  }

  // Renames every file written so far, in the order written (of two with one
  // name the later wins).
  Status publish() {
    for (size_t i = 0; i < pending_.size(); ++i) {
      const auto& file = pending_[i];
      if (::renameat(file.folder, file.partial.c_str(), file.folder, file.name.c_str()) != 0) {
        int error = errno;
        std::string shown = file.shown_path;
        discard(i);
        return write_failed(shown, error);
      }
    }
    pending_.clear();
    return ok_status();
  }

 private:
  struct Pending {
    int folder;
    std::string partial;
    std::string name;
    std::string shown_path;
  };

  static Error write_failed(const std::string& shown_path, int error) {
    return fail(kWriteExportFile + shown_path + ": " + errno_text(error));
  }

  // The parent folder of a checked path, opened once per folder.
  Result<int> folder_of(const std::vector<std::string>& parts) {
    std::string key;
    for (size_t i = 0; i + 1 < parts.size(); ++i) key += parts[i] + "/";
    auto found = folders_.find(key);
    if (found != folders_.end()) return found->second.get();
    // What is written so far takes its names first, so a folder meets a file
    // of the same name exactly as when every file was written at once.
    TAVORIN_CHECK(publish());
    TAVORIN_TRY(auto opened, open_parent_folders(root_, parts));
    int fd = opened.get();
    folders_.emplace(key, std::move(opened));
    return fd;
  }

  // Removes the temporaries from `first` on.
  void discard(size_t first) {
    for (size_t i = first; i < pending_.size(); ++i) ::unlinkat(pending_[i].folder, pending_[i].partial.c_str(), 0);
    pending_.resize(std::min(first, pending_.size()));
  }

  int root_;
  std::map<std::string, UniqueFd> folders_;
  std::vector<Pending> pending_;
};

// --- reading ----------------------------------------------------------------

struct ImportWalk {
  fs::path root;
  Json files = Json::array();
  // Links and special files left out, by relative path, so the import can say so.
  Json skipped = Json::array();
  uint64_t total_bytes = 0;
};

Result<std::string> read_regular_file(const fs::path& path, uint64_t budget) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.ok()) return fail(kReadExportFile + path.string() + ": " + errno_text(errno));
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return fail(kReadExportFile + path.string() + ": " + errno_text(errno));
  if (static_cast<uint64_t>(info.st_size) > budget) return fail(kImportTooLarge);
  std::string bytes;
  bytes.reserve(static_cast<size_t>(info.st_size));
  char block[1 << 16];
  while (true) {
    ssize_t n = ::read(fd.get(), block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(kReadExportFile + path.string() + ": " + errno_text(errno));
    if (n == 0) break;
    if (bytes.size() + static_cast<size_t>(n) > budget) return fail(kImportTooLarge);
    bytes.append(block, static_cast<size_t>(n));
  }
  return bytes;
}

bool wants_base64(const std::vector<std::string>& parts, std::string_view bytes) {
  if (parts.size() >= 2 && parts[0] == "knowledge" && parts[1] == "files") return true;
  std::string name = parts.back();
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  auto ends_with = [&](std::string_view suffix) {
    return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
  };
  if (ends_with(".pdf") || ends_with(".docx")) return true;
  return bytes.substr(0, kBinarySniffBytes).find('\0') != std::string_view::npos;
}

Status add_import_file(ImportWalk& walk, const fs::path& full, const std::string& relative) {
  TAVORIN_TRY(auto checked, normalize_export_relative_path(relative));
  if (is_package_byte_file(checked)) {
    struct stat info {};
    if (::lstat(full.c_str(), &info) != 0) return fail(kReadExportFile + full.string() + ": " + errno_text(errno));
    walk.files.push_back(Json{{"path", checked}, {"encoding", kPackageFileEncoding}, {"size", info.st_size}});
    return ok_status();
  }
  TAVORIN_TRY(auto bytes, read_regular_file(full, kMaxImportBytes - walk.total_bytes));
  walk.total_bytes += bytes.size();
  auto parts = *relative_components(checked);
  Json file;
  file["path"] = checked;
  if (wants_base64(parts, bytes)) {
    file["content"] = base64_encode(bytes);
    file["encoding"] = "base64";
  } else if (auto error = utf8_error(bytes)) {
    return fail(kDecodeExportFile + full.string() + ": " + *error);
  } else {
    file["content"] = std::move(bytes);
    file["encoding"] = "utf8";
  }
  walk.files.push_back(std::move(file));
  return ok_status();
}

// Depth first in listing order. Entries are classified without following links:
// a link (to a file, a folder, or nowhere) is skipped, so an export folder cannot
// pull in files from elsewhere on the machine or loop.
Status walk_folder(ImportWalk& walk, const fs::path& folder, const std::string& relative) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return fail(kReadExportFolderFailed + ec.message());
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) return fail(kReadExportEntryFailed + ec.message());
    auto status = it->symlink_status(ec);
    if (ec) return fail(kReadExportEntryFailed + ec.message());
    std::string name = it->path().filename().string();
    std::string child = relative.empty() ? name : relative + "/" + name;
    if (fs::is_directory(status))
      TAVORIN_CHECK(walk_folder(walk, it->path(), child));
    else if (fs::is_regular_file(status))
      TAVORIN_CHECK(add_import_file(walk, it->path(), child));
    else
      walk.skipped.push_back(child);
  }
  if (ec) return fail(kReadExportEntryFailed + ec.message());
  return ok_status();
}

// --- arguments ----------------------------------------------------------------

struct WriteExportArgs {
  std::string folder_name;
  std::vector<ProjectExportFile> files;
};

Result<WriteExportArgs> parse_write_export(const CommandCall& call) {
  Args args(call);
  TAVORIN_TRY(auto folder_name, args.required_string("folderName"));
  TAVORIN_TRY(auto list, args.required_array("files"));
  std::vector<ProjectExportFile> files;
  files.reserve(list.size());
  for (auto& item : list) {
    if (!item.is_object()) return args.type_error("files", item, "struct ProjectExportFile");
    ProjectExportFile file;
    for (auto [key, field] :
         {std::pair{"path", &file.path}, std::pair{"content", &file.content}, std::pair{"encoding", &file.encoding}}) {
      auto found = item.find(key);
      if (found == item.end())
        return fail("invalid args `files` for command `" + call.name + "`: missing field `" + key + "`");
      if (!found->is_string()) return args.type_error("files", *found, "a string");
      *field = std::move(found->get_ref<std::string&>());
    }
    files.push_back(std::move(file));
  }
  return WriteExportArgs{std::move(folder_name), std::move(files)};
}

}  // namespace

std::string sanitize_export_folder_name(std::string_view name) {
  std::string replaced;
  for (size_t i = 0; i < name.size(); ++i) {
    auto c = static_cast<unsigned char>(name[i]);
    if ((c & 0xc0) == 0x80) continue;  // the rest of a character already replaced
    bool keep = std::isalnum(c) || c == ' ' || c == '-' || c == '.' || c == '_';
    replaced.push_back(c < 0x80 && keep ? static_cast<char>(c) : '-');
  }
  std::string joined;
  size_t at = 0;
  while (at < replaced.size()) {
    while (at < replaced.size() && replaced[at] == ' ') ++at;
    size_t end = replaced.find(' ', at);
    if (end == std::string::npos) end = replaced.size();
    if (end > at) {
      if (!joined.empty()) joined += '-';
      joined.append(replaced, at, end - at);
    }
    at = end;
  }
  auto trimmed = [](char c) { return c == '-' || c == '.' || c == ' '; };
  size_t first = 0, last = joined.size();
  while (first < last && trimmed(joined[first])) ++first;
  while (last > first && trimmed(joined[last - 1])) --last;
  std::string out = joined.substr(first, std::min(last - first, kMaxFolderNameLength));
  return out.empty() ? kDefaultExportFolderName : out;
}

Result<std::string> normalize_export_relative_path(std::string_view path) {
  auto parts = relative_components(path);
  if (!parts) return fail(kPathNotRelative + std::string(path));
  if (parts->empty()) return fail(kPathEmpty);
  return join_components(*parts);
}

Result<fs::path> create_unique_export_folder(const fs::path& parent, const std::string& name) {
  std::error_code ec;
  fs::create_directories(parent, ec);
  if (ec) return fail(kCreateExportFolderFailed + ec.message());
  auto try_create = [](const fs::path& candidate) -> Result<bool> {
    if (::mkdir(candidate.c_str(), 0755) == 0) return true;
    if (errno == EEXIST) return false;
    return fail(kCreateExportFolderFailed + errno_text(errno));
  };
  for (int n = 1; n <= 999; ++n) {
    fs::path candidate = parent / (n == 1 ? name : name + "-" + std::to_string(n));
    TAVORIN_TRY(bool created, try_create(candidate));
    if (created) return candidate;
  }
  // A random name is all but certain to be free; a few tries cover the rest.
  for (int attempt = 0; attempt < 8; ++attempt) {
    fs::path candidate = parent / (name + "-" + random_uuid_v4());
    TAVORIN_TRY(bool created, try_create(candidate));
    if (created) return candidate;
  }
  return fail(kCreateExportFolderFailed + errno_text(EEXIST));
}

bool is_package_byte_file(std::string_view checked_path) {
  return checked_path.starts_with("knowledge/files/") || checked_path.starts_with("knowledge/recordings/");
}

ExportAssetReader files_database_asset_reader() {
  return [](const ProjectExportFile& file, ByteSink& sink) -> Status {
    TAVORIN_TRY(auto location, files::current_files_db());
    TAVORIN_CHECK(files::check_asset_id(file.content));
    if (file.encoding == kRecordingAssetEncoding) {
      auto wav = files::read_recording_wav_bytes(location, file.content);
      if (!wav) return fail(kReadExportAsset + file.path + ": " + wav.error());
      return sink.append(*wav);
    }
    // The stored pieces go straight into the export file.
    auto read = files::read_document_blob_into(location, file.content, sink);
    if (!read) return fail(kReadExportAsset + file.path + ": " + read.error());
    return ok_status();
  };
}

Result<Json> write_export_files(const fs::path& parent, const std::string& folder_name,
                                const std::vector<ProjectExportFile>& files, const ExportAssetReader& read_asset) {
  TAVORIN_TRY(auto folder, create_unique_export_folder(parent, sanitize_export_folder_name(folder_name)));
  UniqueFd root(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!root.ok()) return fail(kCreateExportFolderFailed + errno_text(errno));
  Json written = Json::array();
  PendingFiles pending(root.get());
  for (const auto& file : files) {
    auto step = [&]() -> Result<std::string> {
      TAVORIN_TRY(auto checked, normalize_export_relative_path(file.path));
      auto parts = *relative_components(checked);
      if (read_asset && is_asset_encoding(file.encoding)) {
        TAVORIN_CHECK(pending.write_with(parts, file.path, [&](ByteSink& sink) { return read_asset(file, sink); }));
      } else {
        TAVORIN_TRY(auto bytes, export_file_bytes(file));
        TAVORIN_CHECK(pending.write(parts, bytes, file.path));
      }
      return checked;
    }();
    if (!step) {
      // The files before the failing one stay, whole.
      (void)pending.publish();
      return step.take_error();
    }
    written.push_back(*step);
  }
  TAVORIN_CHECK(pending.publish());
  return Json{{"destinationPath", folder.string()}, {"writtenFiles", std::move(written)}};
}

Result<Json> read_export_files(const fs::path& folder) {
  struct stat manifest {};
  if (::lstat((folder / "manifest.json").c_str(), &manifest) != 0 || !S_ISREG(manifest.st_mode))
    return fail(kNotAnExport);
  ImportWalk walk{folder};
  TAVORIN_CHECK(walk_folder(walk, folder, ""));
  return Json{
      {"folderPath", folder.string()}, {"files", std::move(walk.files)}, {"skippedEntries", std::move(walk.skipped)}};
}

namespace {

std::mutex chosen_destinations_mutex;
std::set<std::string>& chosen_destinations() {
  static std::set<std::string> folders;
  return folders;
}

std::string destination_key(const fs::path& folder) {
  std::string key = folder.lexically_normal().string();
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  return key;
}

}  // namespace

Result<Json> pick_project_export_destination(CommandCall& call) {
  auto picked = pick_folder_for(call, kExportDestinationTitle);
  if (!picked) return fail(kDestinationPickerFailed + picked.error());
  if (!*picked) return Json(nullptr);
  {
    std::lock_guard lock(chosen_destinations_mutex);
    chosen_destinations().insert(destination_key(**picked));
  }
  return Json((**picked).string());
}

Result<Json> write_project_export(CommandCall& call) {
  TAVORIN_TRY(auto args, parse_write_export(call));
  TAVORIN_TRY(auto destination, Args(call).optional_string("destinationPath"));
  if (destination) {
    bool chosen = false;
    {
      std::lock_guard lock(chosen_destinations_mutex);
      chosen = chosen_destinations().contains(destination_key(*destination));
    }
    if (!chosen) return fail(kDestinationNotChosen + *destination);
    return write_export_files(*destination, args.folder_name, args.files, files_database_asset_reader());
  }
  auto picked = pick_folder_for(call, kExportDestinationTitle);
  if (!picked) return fail(kDestinationPickerFailed + picked.error());
  if (!*picked) return Json(nullptr);
  return write_export_files(**picked, args.folder_name, args.files, files_database_asset_reader());
}

Result<Json> read_project_export_folder(CommandCall& call) {
  auto picked = pick_folder_for(call, kImportFolderTitle);
  if (!picked) return fail(kImportPickerFailed + picked.error());
  if (!*picked) return Json(nullptr);
  TAVORIN_TRY(auto folder, read_export_files(**picked));
  remember_chosen_import_folder(**picked);
  return folder;
}

}  // namespace tavorin::lib
