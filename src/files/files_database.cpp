/*
 * Turns the process-wide storage paths into a database location and opens connections from it, and
 * supplies the URI, id check and timestamps that file assets share. Failures travel back as
 * results with a sentence for the caller. No state is kept here, so each call sees the paths as
 * they are then.
 */
#include "files/files_database.h"

#include <cstdio>

#include "storage/storage_paths.h"

namespace tavorin::files {

Result<FilesDbLocation> current_files_db() {
  TAVORIN_TRY(auto paths, storage::current_storage_paths());
  return FilesDbLocation{paths.files_db_path};
}

std::string files_uri(std::string_view asset_type, std::string_view asset_id) {
  std::string uri = "tavorin-files://";
  uri.append(asset_type).append("/").append(asset_id);
  return uri;
}

Status check_asset_id(std::string_view asset_id) {
  // Reading bytes as unsigned lets UTF-8 ids through; as signed chars, bytes from 0x80 up would be
  // negative and count as below 0x20. An empty id passes.
  for (unsigned char c : asset_id)
    if (c < 0x20 || c == 0x7f) return fail(kAssetIdControlCharacters);
  return ok_status();
}

std::string rfc3339_utc(std::chrono::sys_seconds seconds, uint32_t nanoseconds) {
  using namespace std::chrono;
  // floor rounds towards the past, so times before 1970 keep a positive clock: -1 second becomes
  // 23:59:59 on 1969-12-31.
  auto day = floor<days>(seconds);
  year_month_day date{day};
  int y = static_cast<int>(date.year());
  if (!date.ok() || y < 0 || y > 9999 || nanoseconds >= 1'000'000'000u) return "1970-01-01T00:00:00Z";
  hh_mm_ss clock{seconds - day};
  char text[64];
  int n = std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02lld", y, static_cast<unsigned>(date.month()),
                        static_cast<unsigned>(date.day()), static_cast<int>(clock.hours().count()),
                        static_cast<int>(clock.minutes().count()), static_cast<long long>(clock.seconds().count()));
  std::string out(text, static_cast<size_t>(n));
  if (nanoseconds != 0) {
    // Padded to nine digits so leading zeros survive: 500,000,000 becomes ".5", 5,000,000 becomes
    // ".005". The nonzero check above guarantees the trimming stops.
    std::snprintf(text, sizeof text, "%09u", nanoseconds);
    std::string fraction(text);
    while (fraction.back() == '0') fraction.pop_back();
    out += "." + fraction;
  }
  return out + "Z";
}

std::string now_rfc3339() {
  using namespace std::chrono;
  auto now = system_clock::now();
  auto seconds = floor<std::chrono::seconds>(now);
  auto nanos = duration_cast<nanoseconds>(now - seconds).count();
  return rfc3339_utc(sys_seconds{seconds.time_since_epoch()}, static_cast<uint32_t>(nanos));
}

Result<sqlite::Connection> open_files_database(const FilesDbLocation& location) {
  auto opened = sqlite::Connection::open(location.path);
  if (!opened) return fail("Could not open files database: " + opened.error());
  return opened;
}

}  // namespace tavorin::files
