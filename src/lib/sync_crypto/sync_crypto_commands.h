// The six sync cryptography commands. They keep no state: the key is derived
// anew from the passphrase on every call and wiped before the answer, and the
// passphrase inside the call's arguments is wiped once it has been read. No part
// of a request is logged. The five passphrase commands run on the task pool, each
// for one Argon2id derivation (64 MiB, 3 passes with the defaults); the parameter
// maker derives nothing and is answered inline.
//
// A `request` that is missing, not an object, lacks a required key or has a value
// of the wrong type (including a number outside u32) is refused before anything
// runs with "invalid args `request` for command `NAME`: " + the cause, where the
// cause is "missing field `KEY`" or "invalid type: <found>, expected <wanted>".
#pragma once

#include "common/command.h"
#include "common/json.h"
#include "common/result.h"

namespace tavorin::lib {

inline constexpr std::string_view kSnapshotChecksumMismatch =
    "The downloaded Sync snapshot does not match its checksum.";
inline constexpr std::string_view kSnapshotMissingEncryption =
    "Downloaded Sync payload was missing encryption metadata.";
inline constexpr std::string_view kSnapshotUnsupportedSchema =
    "The downloaded Sync snapshot has a format this version of Tavorin cannot read.";
inline constexpr std::string_view kSnapshotUnreadable = "The downloaded Sync snapshot could not be read: ";
inline constexpr std::string_view kSnapshotFileDamaged =
    "The downloaded Sync snapshot holds a file that cannot be decoded.";

// No args. Answers SyncKdfParams {salt (16 random bytes, padded base64), memKib
// 65536, iterations 3, parallelism 1}. Fails only if the system random source
// does: kCouldNotCreateSyncKdfParams.
Result<Json> sync_crypto_create_kdf_params(CommandCall& call);

// Args: request {passphrase, plaintext, params?}. Answers SyncEncryptResult
// {encrypted {ciphertext, nonce}, params (the given or fresh defaults),
// plaintextSha256, ciphertextBytes}.
// Errors, in order: "Sync passphrase is required."; "Invalid sync salt: " +
// decoder message; "Invalid sync KDF params: " + parameter text; "Could not derive
// sync key: " + derivation text; "Could not encrypt sync data.".
Result<Json> sync_crypto_encrypt(CommandCall& call);

// Args: request {passphrase, params, pieces, path?, metadata?}. Seals a workspace snapshot into
// its stored envelope without the page ever holding the snapshot or the
// envelope as one text: the plaintext is the pieces joined in order, each text
// as it is and each byte value (bytes, or an array of numbers 0..255) as its
// padded base64. Answers {contentHash (SHA-256 of the envelope, lower-case
// hex), sizeBytes, plaintextSha256, envelope (the bytes)}, the envelope being
// the compact JSON {"encrypted":{ciphertext, nonce},"params":{salt, memKib,
// iterations, parallelism},"schemaVersion":2}.
// With `path` (a string) the answer also holds `pathHmac`, as sync_crypto_path_hmac
// would answer it; with `metadata` (a string), `metadata` {ciphertext, nonce},
// that text sealed as sync_crypto_encrypt would seal it. All of it comes from one
// derivation of the key.
// Errors: as for encrypt, and the argument sentence for a piece of another kind.
Result<Json> sync_crypto_seal_snapshot(CommandCall& call);

// Args: request {passphrase, encrypted {ciphertext, nonce}, params}. Answers
// SyncDecryptResult {plaintext, plaintextSha256}.
// Errors, in order: the passphrase and derivation sentences as for encrypt;
// "Invalid sync nonce: " + decoder message; "Invalid sync ciphertext: " + decoder
// message; "Invalid sync nonce: expected 12 bytes, found N"; "Could not decrypt
// sync data." (too short, or the tag does not match: wrong passphrase, wrong
// parameters, altered data); "Sync payload was not valid UTF-8.".
Result<Json> sync_crypto_decrypt(CommandCall& call);

// Args: request {passphrase, contentHash}, envelope (bytes, as fetched). Opens
// a downloaded snapshot so the page never holds its plaintext as one text: the
// envelope's SHA-256 must equal `contentHash` (any case) and its schemaVersion be
// 2 before anything is derived or decrypted. Answers {plaintextSha256,
// schemaVersion, exportedAt (or null), tables, documentBlobs, recordingBlobs}:
// `tables` (null when the snapshot holds no table object) is a list of pieces
// {table, rows}, each `rows` the compact JSON array text of a run of that
// table's rows, in their order, a piece at most about 256 KiB unless one row is
// larger; each blob is its record with `base64` replaced by `bytes`.
// Errors, in order: kSnapshotChecksumMismatch; kSnapshotMissingEncryption (not
// JSON, or `encrypted` or `params` missing or empty); kSnapshotUnsupportedSchema;
// the argument sentence for an envelope member of the wrong type; the sentences
// of decrypt; kSnapshotUnreadable + the parser's message; kSnapshotUnsupportedSchema
// for a plaintext of another version; kSnapshotFileDamaged for a blob whose
// base64 does not decode.
Result<Json> sync_crypto_open_snapshot(CommandCall& call);

// Args: request {passphrase, params, path}. Answers a JSON string: the 64
// lower-case hex characters of HMAC-SHA256(path as given) under the HKDF-SHA256
// expansion ("path-hmac") of the sync key.
// Errors: the passphrase and derivation sentences as for encrypt;
// "Could not compute the sync path digest." if OpenSSL itself fails.
Result<Json> sync_crypto_path_hmac(CommandCall& call);

}  // namespace tavorin::lib
