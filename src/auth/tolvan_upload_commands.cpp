/*
 * Turns a command call into a multipart upload: the arguments are read, the path is resolved and
 * checked, a session is obtained, and the form is built and sent. The resolved path is the one
 * opened, while the path as given supplies the file name the service sees. The path is checked
 * once for both possible attempts, but sending consumes the form, so each attempt builds its own.
 */
#include "auth/tolvan_upload_commands.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "auth/session_commands.h"
#include "auth/session_refresh.h"
#include "common/file_descriptor.h"
#include "common/media_types.h"
#include "common/utf8.h"

namespace tavorin::auth {
namespace {

// With a null buffer realpath allocates the result itself, hence the free deleter. It needs the
// path to exist, so a missing file fails here with the system's sentence.
Result<std::filesystem::path> real_path(const std::filesystem::path& path) {
  std::unique_ptr<char, decltype(&::free)> resolved(::realpath(path.c_str(), nullptr), &::free);
  if (!resolved) return fail(errno_text(errno));
  return std::filesystem::path(resolved.get());
}

Result<TolvanUpload> parse_upload(const CommandCall& call) {
  Args args(call);
  TolvanUpload upload;
  TAVORIN_TRY(upload.file_path, args.required_string("filePath"));
  TAVORIN_TRY(upload.model, args.required_string("model"));
  TAVORIN_TRY(upload.source_type, args.optional_string("sourceType"));
  TAVORIN_TRY(upload.language, args.optional_string("language"));
  TAVORIN_TRY(upload.prompt, args.optional_string("prompt"));
  TAVORIN_TRY(upload.diarization_requested, args.optional_bool("diarizationRequested"));
  TAVORIN_TRY(upload.client_job_id, args.optional_string("clientJobId"));
  return upload;
}

// A form that cannot be built becomes a kMessage error, which the caller does not mistake for an
// expired token, so it causes no retry.
AuthResult<Json> send_once(AccountState& state, const AuthSession& session, const TolvanUpload& upload,
                           const std::filesystem::path& resolved) {
  auto form = build_tolvan_upload_form(upload, resolved);
  if (!form) return auth_error(AuthErrorKind::kMessage, form.error());
  return state.client().send_authorized_multipart(kTolvanTranscribePath, session.access_token, std::move(form).value(),
                                                  session.sync_device_id);
}

}  // namespace

// Resolving comes first, so the comparisons see no links or "..". With root /tmp,
// "/tmp/tavorin-recordings-x/../a.wav" becomes "/tmp/a.wav"; its folder is /tmp, whose parent is
// not /tmp, so it is refused.
Result<std::filesystem::path> resolve_uploadable_recording(const std::string& file_path,
                                                           const std::filesystem::path& temp_root) {
  TAVORIN_TRY(std::filesystem::path resolved, real_path(file_path));
  // The root is resolved too: if it were reached through a link, it would not equal the parent of
  // a resolved path.
  auto root = real_path(temp_root);
  if (!root) return fail(kNotARecording);
  const std::filesystem::path folder = resolved.parent_path();
  // The file must sit exactly two levels below the root. rfind from position 0 matches only at the
  // start of the name.
  if (folder.parent_path() != *root || folder.filename().string().rfind(kRecordingFolderPrefix, 0) != 0)
    return fail(kNotARecording);
  // The temporary folder is shared: a folder of that name made by someone else is not ours to send from.
  struct stat folder_info {
  }, file_info{};
  if (::lstat(folder.c_str(), &folder_info) != 0 || !S_ISDIR(folder_info.st_mode) || folder_info.st_uid != ::geteuid())
    return fail(kNotARecording);
  // Refuses folders, devices and pipes; opening a pipe for reading could block until something
  // writes to it.
  if (::stat(resolved.c_str(), &file_info) != 0 || !S_ISREG(file_info.st_mode)) return fail(kNotARecording);
  return resolved;
}

Result<http::Form> build_tolvan_upload_form(const TolvanUpload& upload, const std::filesystem::path& resolved) {
  TAVORIN_TRY(auto file, http::FormFile::open(resolved));
  std::string last = std::filesystem::path(upload.file_path).filename().string();
  std::optional<std::string> file_name;
  // A path ending in a slash has an empty last component; that, "." and ".." give no usable name,
  // so the part goes without one.
  if (!last.empty() && last != "." && last != "..") file_name = sanitize_utf8(last);
  std::string type = media_type_for_extension(file_name_extension(file_name.value_or("")));
  http::Form form;
  form.add_file("file", std::move(file), file_name, std::move(type));
  form.add_text("model", upload.model);
  if (upload.source_type) form.add_text("sourceType", *upload.source_type);
  if (upload.language) form.add_text("language", *upload.language);
  if (upload.prompt) form.add_text("prompt", *upload.prompt);
  // Tests whether the flag was given, not its value: an explicit false is sent as "false".
  if (upload.diarization_requested)
    form.add_text("diarizationRequested", *upload.diarization_requested ? "true" : "false");
  if (upload.client_job_id) form.add_text("clientJobId", *upload.client_job_id);
  return form;
}

Result<Json> send_tolvan_upload(AccountState& state, const TolvanUpload& upload,
                                const std::filesystem::path& temp_root) {
  // Checked before the session too: a refresh is already a request.
  TAVORIN_TRY(std::filesystem::path resolved, resolve_uploadable_recording(upload.file_path, temp_root));
  auto session = valid_session(state);
  if (!session) return fail(session.error().message());
  auto first = send_once(state, *session, upload, resolved);
  // Success and every other kind of failure end here; only an expired token leads to the second
  // attempt.
  if (!first.failed_with(AuthErrorKind::kAccessTokenExpired)) return auth_result_to_command(std::move(first));
  // The first body is spent; the retry opens the file again.
  state.drop_session_if(session->access_token);
  auto renewed = refresh_session(state);
  if (!renewed) return fail(renewed.error().message());
  // The second result is returned whatever it is, so a token refused again ends in an error and
  // not in a loop.
  return auth_result_to_command(send_once(state, *renewed, upload, resolved));
}

Result<Json> velomar_tolvan_transcribe_file(CommandCall& call) {
  TAVORIN_TRY(TolvanUpload upload, parse_upload(call));
  auto state = account_state_of(call.app);
  if (!state) return fail(state.error().message());
  return send_tolvan_upload(*state.value(), upload, std::filesystem::temp_directory_path());
}

}  // namespace tavorin::auth
