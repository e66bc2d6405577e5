/*
 * Turns command arguments into calls on the model folder and the downloader, and their results
 * into JSON. Listing and deleting find their folder through the local model table, so a caller
 * names a model value and never a path. Errors pass through unchanged as the command's answer.
 */
#include "transcription/model_file_commands.h"

#include <algorithm>
#include <filesystem>

#include "common/utf8.h"
#include "transcription/local_models.h"
#include "transcription/model_download.h"

namespace tavorin::transcription {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPartSuffix = ".part";

Result<fs::path> folder_of(const CommandCall& call) {
  TAVORIN_TRY(auto value, Args(call).required_string("modelValue"));
  auto model = find_local_model(value);
  if (!model) return fail(not_implemented_sentence(value));
  return model_folder(*model);
}

}  // namespace

Result<Json> download_transcription_model(CommandCall& call) {
  Args args(call);
  TAVORIN_TRY(auto value, args.required_string("modelValue"));
  TAVORIN_TRY(auto repository, args.required_string("huggingFaceRepo"));
  TAVORIN_TRY(auto filename, args.required_string("filename"));
  TAVORIN_TRY(auto path, download_transcription_model_file(call.app, value, repository, filename));
  return Json(std::move(path));
}

Result<Json> cancel_transcription_model_download(CommandCall& call) {
  TAVORIN_TRY(auto value, Args(call).optional_string("modelValue"));
  cancel_model_downloads(value);
  return Json(nullptr);
}

Result<Json> list_transcription_model_files(CommandCall& call) {
  TAVORIN_TRY(auto folder, folder_of(call));
  std::error_code ec;
  (void)fs::symlink_status(folder, ec);
  // No folder yet is a normal state, answered before the iterator could report it as an error.
  if (ec) return Json::array();
  std::vector<std::string> names;
  fs::directory_iterator it(folder, ec);
  if (ec) return fail(ec.message());
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return fail(ec.message());
    // Does not follow links, so a symbolic link to a regular file is left out, as are subfolders.
    auto status = it->symlink_status(ec);
    if (ec) return fail(ec.message());
    if (!fs::is_regular_file(status)) continue;
    std::string name = sanitize_utf8(it->path().filename().native());
    if (name.ends_with(kPartSuffix)) continue;
    names.push_back(std::move(name));
  }
  // A failed increment turns the iterator into the end iterator, which leaves the loop before its
  // own check; the error is caught here.
  if (ec) return fail(ec.message());
  std::sort(names.begin(), names.end());
  return Json(names);
}

Result<Json> delete_transcription_model(CommandCall& call) {
  TAVORIN_TRY(auto folder, folder_of(call));
  std::error_code ec;
  (void)fs::symlink_status(folder, ec);
  // Makes deletion repeatable: a second call finds nothing and also answers null.
  if (ec) return Json(nullptr);
  fs::remove_all(folder, ec);
  if (ec) return fail(ec.message());
  return Json(nullptr);
}

}  // namespace tavorin::transcription
