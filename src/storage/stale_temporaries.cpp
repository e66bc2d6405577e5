/*
 * Recognises leftover temporaries by the exact shape of their names and unlinks them without
 * reporting failures. The sweep at start goes through the config folder, the given database
 * folders and then the folders listed in a JSON note, and drops the note last. A relocation writes
 * that note before it copies, so writer and reader must agree on its form: an array of path
 * strings.
 */
#include "storage/stale_temporaries.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>

#include "common/durable_file.h"
#include "common/file_descriptor.h"
#include "common/json.h"
#include "common/private_files.h"

namespace tavorin::storage {
namespace {

namespace fs = std::filesystem;

// The names come from random_hex_name(8): sixteen lower-case hex digits.
bool is_name_hex(std::string_view text) {
  if (text.size() != 16) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// On a mismatch `text` is left as it was, so a caller can try a second prefix on the same view.
bool consume(std::string_view& text, std::string_view prefix) {
  if (text.substr(0, prefix.size()) != prefix) return false;
  text.remove_prefix(prefix.size());
  return true;
}

// Matches are collected first and unlinked after the walk, so the folder does not change while it
// is being read. A missing or unreadable folder sets `ec` and yields no entries.
void remove_matching(const fs::path& folder, bool (*matches)(std::string_view)) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  std::vector<fs::path> doomed;
  for (; !ec && it != end; it.increment(ec))
    if (matches(it->path().filename().native())) doomed.push_back(it->path());
  // unlink never follows a link and never removes a folder.
  for (const auto& path : doomed) ::unlink(path.c_str());
}

}  // namespace

bool is_stale_config_temporary(std::string_view name) {
  if (!consume(name, ".storage.json.")) return false;
  // Sixteen digits plus the four characters of ".tmp" make 20. The size is tested first because
  // substr(16) throws on a shorter name.
  return name.size() == 20 && name.substr(16) == ".tmp" && is_name_hex(name.substr(0, 16));
}

bool is_stale_database_copy(std::string_view name) {
  if (!consume(name, ".tavorin.db.copy-") && !consume(name, ".tavorin_files.db.copy-")) return false;
  if (name.size() < 16 || !is_name_hex(name.substr(0, 16))) return false;
  std::string_view suffix = name.substr(16);
  return suffix.empty() || suffix == "-journal" || suffix == "-wal" || suffix == "-shm";
}

void remove_stale_database_copies(const fs::path& folder) { remove_matching(folder, is_stale_database_copy); }

void remove_stale_temporaries(const fs::path& app_config_dir, const std::vector<fs::path>& database_folders) {
  remove_matching(app_config_dir, is_stale_config_temporary);
  for (const auto& folder : database_folders) remove_stale_database_copies(folder);
  fs::path note = app_config_dir / kRelocationNoteFileName;
  std::ifstream in(note);
  // Without a note no relocation was cut short, and the sweep is done.
  if (!in) return;
  std::string text((std::istreambuf_iterator<char>(in)), {});
  // A note that does not parse is skipped but still removed below. Relative entries are ignored,
  // since they would be taken against the current working folder.
  if (auto folders = parse_json(text); folders && folders->is_array())
    for (const auto& folder : *folders)
      if (folder.is_string() && !folder.get_ref<const std::string&>().empty() &&
          folder.get_ref<const std::string&>()[0] == '/')
        remove_stale_database_copies(folder.get<std::string>());
  ::unlink(note.c_str());
}

Status note_relocation_destinations(const fs::path& app_config_dir, const std::vector<fs::path>& folders) {
  Json list = Json::array();
  for (const auto& folder : folders) list.push_back(sanitize_utf8(folder.native()));
  // Durable, so a relocation killed after copying began always leaves its note.
  if (auto written =
          write_file_durably(app_config_dir / kRelocationNoteFileName, dump_json(list), {.mode = kPrivateFileMode});
      !written)
    return fail("Could not note relocation: " + written.error());
  return ok_status();
}

void clear_relocation_note(const fs::path& app_config_dir) {
  ::unlink((app_config_dir / kRelocationNoteFileName).c_str());
}

}  // namespace tavorin::storage
