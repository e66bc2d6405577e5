// The program's commands, one line each: name, mode, handler. A command enters
// this table when it is built; any other name is answered "Command NAME not found".
#include "auth/browser_sign_in.h"
#include "auth/keyring_commands.h"
#include "auth/password_commands.h"
#include "auth/session_commands.h"
#include "auth/tolvan_upload_commands.h"
#include "auth/velomar_commands.h"
#include "files/file_asset_commands.h"
#include "files/recording_asset_commands.h"
#include "lib/dispatcher.h"
#include "lib/external_url/external_url_commands.h"
#include "lib/news/article_commands.h"
#include "lib/news/feed_commands.h"
#include "lib/platform/platform_probe_commands.h"
#include "lib/project_export/package_asset_import.h"
#include "lib/project_export/project_export_commands.h"
#include "lib/providers/openai_transcription_commands.h"
#include "lib/providers/provider_commands.h"
#include "lib/providers/tavily_commands.h"
#include "lib/sync/sync_commands.h"
#include "lib/sync_crypto/sync_crypto_commands.h"
#include "lib/trends/trends_helper.h"
#include "lib/trends/trends_install.h"
#include "lib/trends/trends_rate_limit.h"
#include "lib/updater/updater_commands.h"
#include "meeting_notes_audio/diarize_commands.h"
#include "meeting_notes_audio/recording_commands.h"
#include "ollama/ollama_commands.h"
#include "ollama/ollama_lifecycle_commands.h"
#include "storage/folder_picker_commands.h"
#include "storage/process_commands.h"
#include "storage/purge_commands.h"
#include "storage/storage_commands.h"
#include "storage/uninstall_preview_commands.h"
#include "transcription/local_transcription_commands.h"
#include "transcription/model_file_commands.h"
#include "transcription/transcription_stream_commands.h"
#include "workspace_db/workspace_db_commands.h"

namespace tavorin::lib {
namespace {

using enum CommandMode;

// Each name is the text a request carries and equals the handler's own name without its namespace,
// so renaming an entry changes what callers must send. The compiler accepts a repeated name, so a
// new line needs one not used yet. The mode decides where the handler runs: in the headless
// runner, inline commands run on the main thread and hold up the next request, while task commands
// go to the task pool. That is why sync_crypto_create_kdf_params can be inline while the
// passphrase commands are not. The array is constexpr, so it is ready before any start-up code
// runs.
constexpr CommandSpec kCommands[] = {
    // Application shell
    {"open_external_url", kTask, &open_external_url},
    {"relaunch_app", kTask, &storage::relaunch_app},
    {"exit_app", kTask, &storage::exit_app},
    {"get_platform_hardware_summary", kTask, &get_platform_hardware_summary},
    {"probe_accelerator", kInline, &probe_accelerator},
    {"check_app_update", kTask, &check_app_update},
    {"install_app_update", kTask, &install_app_update},
    // Local storage and workspace database
    {"get_storage_config", kTask, &storage::get_storage_config},
    {"get_database_connections", kTask, &storage::get_database_connections},
    {"pick_workspace_directory", kTask, &storage::pick_workspace_directory},
    {"pick_files_database_directory", kTask, &storage::pick_files_database_directory},
    {"preview_storage_change", kTask, &storage::preview_storage_change},
    {"apply_storage_config", kTask, &storage::apply_storage_config},
    {"reset_storage_to_default", kTask, &storage::reset_storage_to_default},
    {"set_install_wizard_progress", kTask, &storage::set_install_wizard_progress},
    {"mark_legacy_assets_migrated", kTask, &storage::mark_legacy_assets_migrated},
    {"get_uninstall_preview", kTask, &storage::get_uninstall_preview},
    {"purge_default_storage_data_command", kTask, &storage::purge_default_storage_data_command},
    {"reveal_storage_path_command", kTask, &storage::reveal_storage_path_command},
    {"launch_app_uninstaller_command", kTask, &storage::launch_app_uninstaller_command},
    {"workspace_db_select", kBlocking, &workspace_db::workspace_db_select},
    {"workspace_db_execute", kBlocking, &workspace_db::workspace_db_execute},
    {"workspace_db_execute_batch", kBlocking, &workspace_db::workspace_db_execute_batch},
    {"secure_store_secret", kTask, &auth::secure_store_secret},
    {"secure_read_secret", kTask, &auth::secure_read_secret},
    {"secure_delete_secret", kTask, &auth::secure_delete_secret},
    // Files and knowledge base
    {"save_document_blob", kTask, &files::save_document_blob},
    {"read_document_blob", kTask, &files::read_document_blob},
    {"delete_file_asset", kTask, &files::delete_file_asset},
    {"delete_file_assets_for_project", kTask, &files::delete_file_assets_for_project},
    {"write_file_asset_chunks", kTask, &files::write_file_asset_chunks},
    {"read_file_asset_chunk", kTask, &files::read_file_asset_chunk},
    {"read_file_asset_meta", kTask, &files::read_file_asset_meta},
    {"import_recording_wav_bytes", kTask, &files::import_recording_wav_bytes},
    {"import_legacy_wav_recording", kTask, &files::import_legacy_wav_recording},
    {"read_recording_wav_bytes", kTask, &files::read_recording_wav_bytes},
    {"read_recording_wav_from_asset", kTask, &files::read_recording_wav_from_asset},
    {"save_recording_wav_to_asset", kTask, &files::save_recording_wav_to_asset},
    // Projects
    {"pick_project_export_destination", kTask, &pick_project_export_destination},
    {"write_project_export", kTask, &write_project_export},
    {"read_project_export_folder", kTask, &read_project_export_folder},
    {"import_project_package_files", kTask, &import_project_package_files},
    // AI providers
    {"check_ollama_status", kTask, &ollama::check_ollama_status},
    {"get_install_environment", kTask, &ollama::get_install_environment},
    {"install_ollama", kTask, &ollama::install_ollama},
    {"start_ollama_service", kTask, &ollama::start_ollama_service},
    {"restart_ollama_service", kTask, &ollama::restart_ollama_service},
    {"list_ollama_models", kTask, &ollama::list_ollama_models},
    {"request_ollama_json", kTask, &ollama::request_ollama_json},
    {"stream_ollama_chat", kTask, &ollama::stream_ollama_chat},
    {"request_provider_chat_completion", kTask, &providers::request_provider_chat_completion},
    {"validate_provider_api_key", kTask, &providers::validate_provider_api_key},
    {"request_openai_embeddings", kTask, &providers::request_openai_embeddings},
    {"tavily_search", kTask, &providers::tavily_search},
    {"validate_tavily_api_key", kTask, &providers::validate_tavily_api_key},
    // Research feeds and insights
    {"fetch_rss_feed", kTask, &news::fetch_rss_feed},
    {"fetch_article_html", kTask, &news::fetch_article_html},
    {"get_news_aggregator_search_url", kInline, &news::get_news_aggregator_search_url},
    {"get_google_search_trends_rate_limit_status", kTask, &trends::get_google_search_trends_rate_limit_status},
    {"get_google_search_trends_dependency_status", kBlocking, &trends::get_google_search_trends_dependency_status},
    {"install_google_search_trends_dependencies", kBlocking, &trends::install_google_search_trends_dependencies},
    {"get_google_search_trends", kTask, &trends::get_google_search_trends},
    // Account and hosted services
    {"auth_status", kTask, &auth::auth_status},
    {"auth_logout", kTask, &auth::auth_logout},
    {"auth_revoke_session", kTask, &auth::auth_revoke_session},
    {"auth_login_with_password", kTask, &auth::auth_login_with_password},
    {"auth_register_with_password", kTask, &auth::auth_register_with_password},
    {"auth_start_login", kTask, &auth::auth_start_login},
    {"auth_start_signup", kTask, &auth::auth_start_signup},
    {"auth_start_google_login", kTask, &auth::auth_start_google_login},
    {"auth_cancel_login", kTask, &auth::auth_cancel_login},
    {"auth_open_forgot_password", kTask, &auth::auth_open_forgot_password},
    {"auth_account_web_page", kTask, &auth::auth_account_web_page},
    {"velomar_usage_get", kTask, &auth::velomar_usage_get},
    {"velomar_tolvan_usage", kTask, &auth::velomar_tolvan_usage},
    {"velomar_tolvan_models", kTask, &auth::velomar_tolvan_models},
    {"velomar_tolvan_transcribe_file", kTask, &auth::velomar_tolvan_transcribe_file},
    {"velomar_marlux_status", kTask, &auth::velomar_marlux_status},
    {"velomar_marlux_usage", kTask, &auth::velomar_marlux_usage},
    {"velomar_marlux_models", kTask, &auth::velomar_marlux_models},
    {"velomar_marlux_route", kTask, &auth::velomar_marlux_route},
    {"velomar_zevra_search", kTask, &auth::velomar_zevra_search},
    {"velomar_zevra_email_send", kTask, &auth::velomar_zevra_email_send},
    {"velomar_zevra_email_schedule", kTask, &auth::velomar_zevra_email_schedule},
    // Meeting recording and transcription
    {"transcribe_full_local", kBlocking, &transcription::transcribe_full_local},
    {"transcribe_full_file_openai", kTask, &providers::transcribe_full_file_openai},
    {"request_openai_transcription", kTask, &providers::request_openai_transcription},
    {"transcribe_chunk_local", kBlocking, &transcription::transcribe_chunk_local},
    {"prepare_local_transcription", kBlocking, &transcription::prepare_local_transcription},
    {"start_local_transcription_stream", kBlocking, &transcription::start_local_transcription_stream},
    {"stream_local_transcription_chunk", kBlocking, &transcription::stream_local_transcription_chunk},
    {"end_local_transcription_stream", kBlocking, &transcription::end_local_transcription_stream},
    {"download_transcription_model", kTask, &transcription::download_transcription_model},
    {"cancel_transcription_model_download", kInline, &transcription::cancel_transcription_model_download},
    {"list_transcription_model_files", kInline, &transcription::list_transcription_model_files},
    {"delete_transcription_model", kInline, &transcription::delete_transcription_model},
    {"diarize_audio", kTask, &meeting_notes_audio::diarize_audio},
    {"save_recording_wav", kTask, &meeting_notes_audio::save_recording_wav},
    {"stage_recording_samples", kTask, &meeting_notes_audio::stage_recording_samples},
    {"discard_staged_recording", kTask, &meeting_notes_audio::discard_staged_recording},
    {"read_recording_wav_meta", kTask, &meeting_notes_audio::read_recording_wav_meta},
    {"resolve_recording_path", kTask, &meeting_notes_audio::resolve_recording_path},
    {"delete_meeting_recording", kTask, &meeting_notes_audio::delete_meeting_recording},
    // Encrypted sync. The four passphrase commands each run one key derivation
    // and may seal a whole workspace, so they keep off the main thread.
    {"sync_crypto_encrypt", kTask, &sync_crypto_encrypt},
    {"sync_crypto_seal_snapshot", kTask, &sync_crypto_seal_snapshot},
    {"sync_crypto_decrypt", kTask, &sync_crypto_decrypt},
    {"sync_crypto_open_snapshot", kTask, &sync_crypto_open_snapshot},
    {"sync_crypto_path_hmac", kTask, &sync_crypto_path_hmac},
    {"sync_crypto_create_kdf_params", kInline, &sync_crypto_create_kdf_params},
    {"sync_register_device", kTask, &sync_register_device},
    {"sync_manifest", kTask, &sync_manifest},
    {"sync_presign_upload", kTask, &sync_presign_upload},
    {"sync_presign_download", kTask, &sync_presign_download},
    {"sync_commit", kTask, &sync_commit},
};

}  // namespace

// The array is private to this source file, so this view is how other code reaches it. The span
// copies nothing and takes its length from the array, so a new command needs no count to be
// updated. The array has static storage, so the span and pointers into it stay valid for the whole
// run, and since its entries are constant, several threads can read them without a lock.
std::span<const CommandSpec> command_table() { return kCommands; }

}  // namespace tavorin::lib
