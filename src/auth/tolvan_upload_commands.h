// The hosted transcription upload: one saved recording streamed to the Tolvan
// service as the signed-in user, its JSON answer handed back unchanged.
//
// Only a recording copy can go: the path must resolve (symbolic links and ".."
// followed) to a regular file directly inside one of the user's own
// "tavorin-recordings-" folders of the system temporary folder, which is where
// the meeting notes put the WAV copy they send. Any other path is refused
// before anything is sent, so a page cannot post an arbitrary file of the
// user's to the network.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "auth/account_state.h"
#include "common/command.h"
#include "common/http_form.h"
#include "common/json.h"
#include "common/result.h"

namespace tavorin::auth {

inline constexpr const char* kTolvanTranscribePath = "velomar/tolvan/transcribe";
inline constexpr const char* kRecordingFolderPrefix = "tavorin-recordings-";
inline constexpr const char* kNotARecording = "Only a meeting recording copy can be uploaded for transcription.";

struct TolvanUpload {
  std::string file_path;
  std::string model;
  std::optional<std::string> source_type = std::nullopt;
  std::optional<std::string> language = std::nullopt;
  std::optional<std::string> prompt = std::nullopt;
  std::optional<bool> diarization_requested = std::nullopt;
  std::optional<std::string> client_job_id = std::nullopt;
};

// The real path of an uploadable recording under `temp_root` (the system's
// temporary folder). Errors: the system's sentence when the path does not
// resolve (a missing file), else kNotARecording.
Result<std::filesystem::path> resolve_uploadable_recording(const std::string& file_path,
                                                           const std::filesystem::path& temp_root);

// The form: "file" (streamed, named by the last component of `file_path`, its
// type from the extension), "model", then each optional part that was given.
// Error: the system's sentence for the open.
Result<http::Form> build_tolvan_upload_form(const TolvanUpload& upload, const std::filesystem::path& resolved);

// Sends the upload with the session; on a 401 the session is renewed once and
// the form built again (the file opened afresh). Errors: the path's, the
// file's and the AuthError sentences.
Result<Json> send_tolvan_upload(AccountState& state, const TolvanUpload& upload,
                                const std::filesystem::path& temp_root);

// Args: filePath, model (text); sourceType, language, prompt, clientJobId
// (text), diarizationRequested (bool), each optional. Task.
Result<Json> velomar_tolvan_transcribe_file(CommandCall& call);

}  // namespace tavorin::auth
