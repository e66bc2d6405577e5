// The program's commands, one line each: name, mode, handler. A command enters
// this table when it is built; any other name is answered "Command NAME not found".
#include "lib/dispatcher.h"
#include "lib/external_url_commands.h"
#include "lib/platform_probe_commands.h"
#include "lib/sync_crypto_commands.h"
#include "storage/process_commands.h"

namespace tavorin::lib {
namespace {

using enum CommandMode;

constexpr CommandSpec kCommands[] = {
    // Application shell
    {"open_external_url", kTask, &open_external_url},
    {"relaunch_app", kTask, &storage::relaunch_app},
    {"exit_app", kTask, &storage::exit_app},
    {"get_platform_hardware_summary", kTask, &get_platform_hardware_summary},
    {"probe_accelerator", kInline, &probe_accelerator},
    // Local storage and workspace database
    // Files and knowledge base
    // Projects
    // AI providers
    // Encrypted sync
    {"sync_crypto_encrypt", kInline, &sync_crypto_encrypt},
    {"sync_crypto_decrypt", kInline, &sync_crypto_decrypt},
    {"sync_crypto_path_hmac", kInline, &sync_crypto_path_hmac},
    {"sync_crypto_create_kdf_params", kInline, &sync_crypto_create_kdf_params},
};

}  // namespace

std::span<const CommandSpec> command_table() { return kCommands; }

}  // namespace tavorin::lib
