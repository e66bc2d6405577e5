/*
 * Turns storage.json into a StorageConfig and back, and serializes changes to it between threads
 * and processes. A load checks the path, reads the bytes, parses them into a Node tree and maps
 * that tree onto a record that starts out with the defaults. A save writes the complete record as
 * new text and never merges with what is on disk. Saving, updating and with_storage_config_lock
 * take the in-process mutex first and the file lock second, then work through helpers that take no
 * lock themselves; a plain load takes neither.
 */
#include "storage/storage_config.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>

#include "common/durable_file.h"
#include "common/file_descriptor.h"
#include "common/json.h"
#include "common/private_files.h"
#include "storage/storage_config_reader.h"

namespace tavorin::storage {

namespace {

using config_json::Node;

// One mutex for the whole process, whichever directory is passed, so updates of two different
// directories also wait for each other. It is not recursive: code that already holds it must not
// ask for it again on the same thread.
std::mutex& config_mutex() {
  static std::mutex mutex;
  return mutex;
}

// The advisory lock beside storage.json that every load-change-save holds, so a
// second process on the same profile never saves over a change it did not
// load. storage.json itself cannot carry the lock: each save renames a new file
// over it. Held in addition to the in-process mutex (flock locks belong to an
// open file description, not a thread). Released when the descriptor closes.
Result<UniqueFd> lock_config_file(const std::filesystem::path& dir) {
  // The lock file lives in this directory, so the directory has to exist before the open below. An
  // update whose change fails therefore still leaves the directory and the lock file behind.
  if (auto made = create_private_directories(dir); !made)
    return fail("Could not create app config directory: " + made.error());
  auto path = dir / kStorageConfigLockFileName;
  // O_NOFOLLOW makes the open fail if the lock name is a symbolic link. O_CLOEXEC keeps the
  // descriptor out of programs started by exec, which would otherwise go on holding the lock after
  // this process closed its copy.
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, kPrivateFileMode));
  if (!fd.ok()) return fail("Could not lock storage config: " + errno_text(errno));
  // Waits without a time limit until the current holder lets go. A signal can end the wait early
  // with EINTR, which is no failure, so the call is repeated.
  while (::flock(fd.get(), LOCK_EX) != 0)
    if (errno != EINTR) return fail("Could not lock storage config: " + errno_text(errno));
  // The descriptor is the lock: the caller has to keep it in a named variable for as long as the
  // lock is needed.
  return fd;
}

Error type_error(const Node& node, const char* expected) {
  return fail("invalid type: " + config_json::describe(node) + ", expected " + expected +
              config_json::at(node.position));
}

// Walks the members of one object: unknown keys are skipped, a listed key seen
// twice is an error at the second occurrence.
template <typename Handler>
Status each_member(const Node& object, const char* expected, std::initializer_list<const char*> fields,
                   Handler handle) {
  if (object.kind != Node::Kind::kObject) return type_error(object, expected);
  std::set<std::string> seen;
  for (const auto& member : object.members) {
    // Unlisted keys are passed over before the duplicate check, so `{"x":1,"x":2}` is accepted
    // when x is not a listed field.
    bool listed = false;
    for (const char* f : fields) listed = listed || member.key == f;
    if (!listed) continue;
    if (!seen.insert(member.key).second)
      return fail("duplicate field `" + member.key + "`" + config_json::at(member.key_position));
    // Members are handled in document order and the first error stops the walk, so the error
    // reported is the earliest one in the object.
    TAVORIN_CHECK(handle(member.key, member.value));
  }
  return ok_status();
}

Result<bool> read_bool(const Node& node) {
  if (node.kind != Node::Kind::kBool) return type_error(node, "a boolean");
  return node.boolean;
}

Result<std::string> read_string(const Node& node) {
  if (node.kind != Node::Kind::kString) return type_error(node, "a string");
  return node.text;
}

// A null and a missing key end the same way, as no directory.
Result<std::optional<std::string>> read_optional_string(const Node& node) {
  if (node.kind == Node::Kind::kNull) return std::optional<std::string>();
  TAVORIN_TRY(auto text, read_string(node));
  return std::optional<std::string>(std::move(text));
}

// Judges the literal text rather than a converted number, so nothing is rounded on the way. `1.0`
// and `1e3` are type errors although their values are whole.
Result<uint32_t> read_u32(const Node& node) {
  if (node.kind != Node::Kind::kNumber) return type_error(node, "u32");
  const std::string& t = node.text;
  if (t.find_first_of(".eE") != std::string::npos) return type_error(node, "u32");
  auto out_of_range = fail("invalid value: integer `" + t + "`, expected u32" + config_json::at(node.position));
  // The reader never yields an empty number, so the first character exists. `-0` counts as 0;
  // other negative integers are out of range.
  if (t[0] == '-') return t == "-0" ? Result<uint32_t>(0u) : Result<uint32_t>(out_of_range);
  // 4294967295 has ten digits and the reader allows no leading zeros, so longer text is too large.
  // The check also keeps std::stoull from throwing on overflow.
  if (t.size() > 10) return out_of_range;
  uint64_t v = std::stoull(t);
  // Catches the ten-digit values above the limit, such as 4294967296, which pass the length check.
  if (v > 0xFFFFFFFFull) return out_of_range;
  return static_cast<uint32_t>(v);
}

// The comparison is exact and case-sensitive: `Custom` is refused where `custom` is expected.
template <typename Mode>
Result<Mode> read_mode(const Node& node, const char* first, Mode first_mode, const char* second, Mode second_mode) {
  if (node.kind != Node::Kind::kString) return type_error(node, "a string");
  if (node.text == first) return first_mode;
  if (node.text == second) return second_mode;
  return fail("unknown variant `" + node.text + "`, expected `" + first + "` or `" + second + "`" +
              config_json::at(node.position));
}

// Missing keys keep the defaults the record is built with, so `{}` gives a plain StorageConfig.
// Mode and customDirectory are not checked against each other: mode `custom` with a null directory
// is accepted here.
Result<StorageConfig> map_config(const Node& root) {
  StorageConfig config;
  auto status = each_member(
      root, "struct StorageConfig", {"version", "workspace", "filesDatabase", "installWizard", "legacyAssetsMigrated"},
      [&](const std::string& key, const Node& value) -> Status {
        if (key == "version") {
          TAVORIN_TRY(config.version, read_u32(value));
        } else if (key == "legacyAssetsMigrated") {
          TAVORIN_TRY(config.legacy_assets_migrated, read_bool(value));
        } else if (key == "workspace") {
          return each_member(value, "struct WorkspaceConfig", {"mode", "customDirectory"},
                             [&](const std::string& k, const Node& v) -> Status {
                               if (k == "mode") {
                                 TAVORIN_TRY(config.workspace.mode, read_mode(v, "default", WorkspaceMode::kDefault,
                                                                              "custom", WorkspaceMode::kCustom));
                               } else {
                                 TAVORIN_TRY(config.workspace.custom_directory, read_optional_string(v));
                               }
                               return ok_status();
                             });
        } else if (key == "filesDatabase") {
          return each_member(value, "struct FilesDatabaseConfig", {"mode", "customDirectory"},
                             [&](const std::string& k, const Node& v) -> Status {
                               if (k == "mode") {
                                 TAVORIN_TRY(config.files_database.mode,
                                             read_mode(v, "same-as-workspace", FilesDatabaseMode::kSameAsWorkspace,
                                                       "custom", FilesDatabaseMode::kCustom));
                               } else {
                                 TAVORIN_TRY(config.files_database.custom_directory, read_optional_string(v));
                               }
                               return ok_status();
                             });
        } else {
          // This last branch stands for installWizard, as the inner else branches stand for the
          // second name of their lists. A name added to a list needs its own branch ahead of them,
          // or its value lands in the wrong field.
          return each_member(value, "struct InstallWizardState", {"completed", "lastCompletedStep"},
                             [&](const std::string& k, const Node& v) -> Status {
                               if (k == "completed") {
                                 TAVORIN_TRY(config.install_wizard.completed, read_bool(v));
                               } else {
                                 TAVORIN_TRY(config.install_wizard.last_completed_step, read_string(v));
                               }
                               return ok_status();
                             });
        }
        return ok_status();
      });
  if (!status) return status.take_error();
  return config;
}

// Only a regular file is read (a link to one is followed). A FIFO would block
// the start for ever and a device could do anything when opened, so the type is
// checked before opening, and again on what was opened (without blocking).
Result<std::string> read_whole_file(const std::filesystem::path& path) {
  // A file name may hold arbitrary bytes, so it is made valid UTF-8 before it goes into a message.
  auto not_regular = [&] { return fail(sanitize_utf8(path.native()) + " is not a regular file"); };
  struct stat st;
  // A directory gets the system's own wording. If stat fails, both checks fall through and the
  // open below supplies the cause.
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return fail(errno_text(EISDIR));
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return not_regular();
  // If a FIFO takes the file's place after the checks above, O_NONBLOCK lets the open return at
  // once instead of waiting for a writer. O_NOCTTY keeps a terminal from becoming the controlling
  // one.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return fail(errno_text(errno));
  // Looks at the file that was really opened, so a swap between stat and open is noticed.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return not_regular();
  }
  std::string out;
  char buffer[8192];
  // A read may deliver fewer bytes than the buffer holds; the end of the file is marked by 0
  // alone.
  while (true) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Kept aside because close may overwrite errno.
      int error = errno;
      ::close(fd);
      return fail(errno_text(error));
    }
    if (n == 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

Result<StorageConfig> load_unlocked(const std::filesystem::path& dir) {
  auto path = dir / kStorageConfigFileName;
  struct stat st;
  // stat follows links, so ENOENT covers a broken link too. Other failures, such as a denied
  // permission, must not read as defaults: an update would then save those defaults over the
  // existing settings.
  if (::stat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) return StorageConfig{};
  auto text = read_whole_file(path);
  if (!text) return fail("Could not read storage config: " + text.error());
  // An existing but empty file is a parse error, not the defaults.
  return parse_storage_config(*text);
}

}  // namespace

// These words have to match the ones map_config hands to read_mode, or a saved file could not be
// loaded again.
const char* to_string(WorkspaceMode mode) { return mode == WorkspaceMode::kCustom ? "custom" : "default"; }
const char* to_string(FilesDatabaseMode mode) {
  return mode == FilesDatabaseMode::kCustom ? "custom" : "same-as-workspace";
}

std::string default_wizard_step() { return "welcome"; }

Result<StorageConfig> parse_storage_config(std::string_view text) {
  auto root = config_json::parse(text);
  if (!root) return fail("Could not parse storage config: " + root.error());
  auto config = map_config(*root);
  if (!config) return fail("Could not parse storage config: " + config.error());
  return config;
}

// Writes what the record holds and nothing else, so unknown keys in the old file are gone after a
// save.
std::string serialize_storage_config(const StorageConfig& c) {
  auto directory = [](const std::optional<std::string>& d) { return d ? Json(*d) : Json(nullptr); };
  Json root = {
      {"version", c.version},
      {"workspace",
       {{"mode", to_string(c.workspace.mode)}, {"customDirectory", directory(c.workspace.custom_directory)}}},
      {"filesDatabase",
       {{"mode", to_string(c.files_database.mode)}, {"customDirectory", directory(c.files_database.custom_directory)}}},
      {"installWizard",
       {{"completed", c.install_wizard.completed}, {"lastCompletedStep", c.install_wizard.last_completed_step}}},
      {"legacyAssetsMigrated", c.legacy_assets_migrated},
  };
  // With `replace`, bytes that are not valid UTF-8 come out as U+FFFD instead of raising an
  // exception; `false` leaves non-ASCII characters unescaped.
  return root.dump(2, ' ', false, Json::error_handler_t::replace);
}

// Needs no lock because a save swaps in a finished file by rename: the reader gets the old text or
// the new, not a mix. The record may be out of date as soon as it is returned.
Result<StorageConfig> load_storage_config(const std::filesystem::path& app_config_dir) {
  return load_unlocked(app_config_dir);
}

namespace {
// The caller must hold both locks. Exceptions from serializing become an error result here.
Status save_unlocked(const std::filesystem::path& app_config_dir, const StorageConfig& config) {
  if (auto made = create_private_directories(app_config_dir); !made)
    return fail("Could not create app config directory: " + made.error());
  std::string text;
  try {
    text = serialize_storage_config(config);
  } catch (const std::exception& e) {
    return fail(std::string("Could not serialize storage config: ") + e.what());
  }
  if (auto written = write_file_durably(app_config_dir / kStorageConfigFileName, text, {.mode = kPrivateFileMode});
      !written)
    return fail("Could not write storage config: " + written.error());
  return ok_status();
}
}  // namespace

Status save_storage_config(const std::filesystem::path& app_config_dir, const StorageConfig& config) {
  std::lock_guard lock(config_mutex());
  // Threads queue on the mutex, so at most one thread of this process waits for the file lock.
  // Destruction runs in reverse order: the file lock is released before the mutex.
  TAVORIN_TRY(UniqueFd file_lock, lock_config_file(app_config_dir));
  return save_unlocked(app_config_dir, config);
}

Result<StorageConfig> update_storage_config(const std::filesystem::path& app_config_dir,
                                            const std::function<Status(StorageConfig&)>& change) {
  std::lock_guard lock(config_mutex());
  TAVORIN_TRY(UniqueFd file_lock, lock_config_file(app_config_dir));
  // Has to happen after both locks are held; a record loaded earlier could miss another writer's
  // change.
  TAVORIN_TRY(auto config, load_unlocked(app_config_dir));
  // `change` edits a local copy, so returning here leaves the file on disk as it was.
  TAVORIN_CHECK(change(config));
  TAVORIN_CHECK(save_unlocked(app_config_dir, config));
  return config;
}

// `work` may call load_storage_config, which takes no lock, but not the saving or updating
// functions, which would wait for the mutex this thread already holds.
Status with_storage_config_lock(const std::filesystem::path& app_config_dir, const std::function<Status()>& work) {
  std::lock_guard lock(config_mutex());
  TAVORIN_TRY(UniqueFd file_lock, lock_config_file(app_config_dir));
  return work();
}

}  // namespace tavorin::storage
