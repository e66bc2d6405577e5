/*
 * Turns command calls into sync cryptography requests and their results back into JSON. A reader
 * checks each argument in place and reports the first bad one; the parse helpers fill the request
 * structs with it, and the command bodies pass those on for derivation, sealing or opening. The
 * snapshot commands go further: one joins pieces into a plaintext and writes the envelope's bytes,
 * the other checks, opens and splits a downloaded envelope. Arguments are consumed on the way: the
 * passphrase is wiped, large texts are moved out and parsed trees are emptied step by step, so the
 * order of reads and releases matters.
 */
#include "lib/sync_crypto/sync_crypto_commands.h"

#include <openssl/crypto.h>

#include <limits>
#include <optional>

#include "common/base64.h"
#include "lib/sync_crypto/sync_crypto.h"

namespace tavorin::lib {
namespace {

constexpr const char* kRequestKey = "request";

// Reads the members of the `request` record with the bridge's argument sentences.
// Members are read in place, never copied, so the passphrase exists only in the
// call's arguments (wiped when taken) and in one SecretBytes.
class RequestReader {
 public:
  explicit RequestReader(CommandCall& call) : call_(call), args_(call) {}

  // The pointer aims into the call's own arguments, not at a copy, so the readers below can wipe
  // or move members there. It stays valid only while the arguments keep their `request` member.
  Result<Json*> request(const char* record) {
    if (!call_.args.is_object()) return args_.missing(kRequestKey);
    auto it = call_.args.find(kRequestKey);
    if (it == call_.args.end()) return args_.missing(kRequestKey);
    if (!it->is_object()) return args_.type_error(kRequestKey, *it, record);
    return &*it;
  }

  Result<SecretBytes> passphrase(Json& record) {
    auto it = record.find("passphrase");
    if (it == record.end()) return missing_field("passphrase");
    if (!it->is_string()) return args_.type_error(kRequestKey, *it, "a string");
    auto& text = it->get_ref<std::string&>();
    SecretBytes secret(text);
    // The copy into `secret` has to come first, because this overwrites the argument itself. The
    // string keeps its length but holds zero bytes afterwards, so the passphrase can be read only
    // once per call. OPENSSL_cleanse is used because a plain memset before the last use may be
    // dropped by the optimizer.
    OPENSSL_cleanse(text.data(), text.size());
    return secret;
  }

  // Moves a large text out of the arguments instead of copying it.
  Result<std::string> take_string(Json& record, const char* key) {
    auto it = record.find(key);
    if (it == record.end()) return missing_field(key);
    if (!it->is_string()) return args_.type_error(kRequestKey, *it, "a string");
    // The member stays in the record as a moved-from string, so each key may be taken once and
    // must not be read afterwards.
    return std::move(it->get_ref<std::string&>());
  }

  // Copies the text, so the result outlives the record. The open command depends on this when it
  // drops the parsed envelope before decrypting.
  Result<std::string> string(const Json& record, const char* key) {
    TAVORIN_TRY(const Json* v, member(record, key));
    if (!v->is_string()) return args_.type_error(kRequestKey, *v, "a string");
    return v->get<std::string>();
  }

  // Checks only types and the u32 range, in the order salt, memKib, iterations, parallelism, which
  // decides the member named when several are bad. The cost limits are applied later, by the
  // derivation.
  Result<SyncKdfParams> params(const Json& value) {
    if (!value.is_object()) return args_.type_error(kRequestKey, value, "struct SyncKdfParams");
    SyncKdfParams params;
    TAVORIN_TRY(params.salt, string(value, "salt"));
    TAVORIN_TRY(params.mem_kib, u32(value, "memKib"));
    TAVORIN_TRY(params.iterations, u32(value, "iterations"));
    TAVORIN_TRY(params.parallelism, u32(value, "parallelism"));
    return params;
  }

  Result<SyncKdfParams> params_member(const Json& record) {
    TAVORIN_TRY(const Json* v, member(record, "params"));
    return params(*v);
  }

  Result<EncryptedBlob> encrypted(const Json& record) {
    TAVORIN_TRY(const Json* v, member(record, "encrypted"));
    if (!v->is_object()) return args_.type_error(kRequestKey, *v, "struct EncryptedBlob");
    EncryptedBlob blob;
    TAVORIN_TRY(blob.ciphertext, string(*v, "ciphertext"));
    TAVORIN_TRY(blob.nonce, string(*v, "nonce"));
    return blob;
  }

 private:
  Error missing_field(const char* key) const {
    return fail("invalid args `" + std::string(kRequestKey) + "` for command `" + call_.name + "`: missing field `" +
                key + "`");
  }

  Result<const Json*> member(const Json& record, const char* key) const {
    auto it = record.find(key);
    if (it == record.end()) return missing_field(key);
    return &*it;
  }

  // Accepts whole numbers from 0 to 4294967295, whether the JSON value is stored as signed or
  // unsigned. 4294967296 fails both tests by size, -1 fails the sign test, and 3.0 is refused
  // because it is stored as a float.
  Result<uint32_t> u32(const Json& record, const char* key) {
    TAVORIN_TRY(const Json* v, member(record, key));
    constexpr uint64_t kMax = std::numeric_limits<uint32_t>::max();
    if (v->is_number_unsigned() && v->get<uint64_t>() <= kMax) return static_cast<uint32_t>(v->get<uint64_t>());
    // An unsigned value too large for the test above also arrives here, since an unsigned number
    // counts as an integer too. Read as int64 it is either still above the maximum or negative, so
    // it is refused either way.
    if (v->is_number_integer() && v->get<int64_t>() >= 0 && static_cast<uint64_t>(v->get<int64_t>()) <= kMax)
      return static_cast<uint32_t>(v->get<int64_t>());
    return args_.type_error(kRequestKey, *v, "u32");
  }

  CommandCall& call_;
  Args args_;
};

Json to_json(const SyncKdfParams& params) {
  return Json{{"salt", params.salt},
              {"memKib", params.mem_kib},
              {"iterations", params.iterations},
              {"parallelism", params.parallelism}};
}

Json to_json(const EncryptedBlob& blob) { return Json{{"ciphertext", blob.ciphertext}, {"nonce", blob.nonce}}; }

Result<SyncEncryptRequest> parse_encrypt_request(CommandCall& call) {
  RequestReader reader(call);
  TAVORIN_TRY(Json * record, reader.request("struct SyncEncryptRequest"));
  SyncEncryptRequest request;
  // The passphrase is read before the other members, so its argument is already wiped if a later
  // one is refused. The other parsers keep this order.
  TAVORIN_TRY(request.passphrase, reader.passphrase(*record));
  TAVORIN_TRY(request.plaintext, reader.take_string(*record, "plaintext"));
  auto params = record->find("params");
  // An absent `params` and an explicit null mean the same here: the optional stays empty and fresh
  // defaults are used.
  if (params != record->end() && !params->is_null()) {
    TAVORIN_TRY(request.params, reader.params(*params));
  }
  return request;
}

// The plaintext of a sealed snapshot, joined from its pieces: a text as it is,
// bytes (a binary value, or an array of numbers 0..255) as their base64.
Result<std::string> joined_pieces(CommandCall& call, Json& record) {
  Args args(call);
  auto it = record.find("pieces");
  if (it == record.end()) return fail("invalid args `request` for command `" + call.name + "`: missing field `pieces`");
  if (!it->is_array()) return args.type_error(kRequestKey, *it, "a sequence");
  // The first pass only adds up sizes, so that a large snapshot is not copied again by a growing
  // string. Padded base64 takes 4 characters for every started group of 3 bytes: 4 bytes give (4 +
  // 2) / 3 * 4 = 8. Arrays of numbers are not counted, so with them the text may still grow.
  size_t total = 0;
  for (const auto& piece : *it) {
    if (piece.is_string()) total += piece.get_ref<const std::string&>().size();
    if (piece.is_binary()) total += (piece.get_binary().size() + 2) / 3 * 4;
  }
  std::string text;
  text.reserve(total);
  for (auto& piece : *it) {
    if (piece.is_string()) {
      auto& part = piece.get_ref<std::string&>();
      text += part;
      // Swapping with a temporary frees the piece's memory at once, which clear() need not do. The
      // pieces thus shrink while the joined text fills.
      std::string().swap(part);
    } else if (piece.is_binary() && !piece.get_binary().has_subtype()) {
      auto& bytes = piece.get_binary();
      // Each byte piece is encoded on its own, with its own padding, and no quotes are added. The
      // text pieces around it must supply them: `{"a":"`, the bytes 77 97 110 and `"}` join to
      // `{"a":"TWFu"}`.
      text += base64_encode(std::span<const uint8_t>(bytes.data(), bytes.size()));
      piece = nullptr;
    } else if (piece.is_array()) {
      std::vector<uint8_t> bytes;
      bytes.reserve(piece.size());
      for (const auto& item : piece) {
        if (!item.is_number_integer() || item.get<int64_t>() < 0 || item.get<int64_t>() > 255)
          return args.type_error(kRequestKey, item, "u8");
        bytes.push_back(static_cast<uint8_t>(item.get<int64_t>()));
      }
      text += base64_encode(bytes);
    } else {
      return args.type_error(kRequestKey, piece, "a string or bytes");
    }
  }
  return text;
}

// The stored envelope's compact JSON, keys in their fixed order.
std::vector<uint8_t> envelope_bytes(const EncryptedBlob& blob, const SyncKdfParams& params) {
  std::string head = R"({"encrypted":{"ciphertext":")";
  std::string tail = R"(","nonce":)" + Json(blob.nonce).dump() + R"(},"params":{"salt":)" + Json(params.salt).dump() +
                     R"(,"memKib":)" + std::to_string(params.mem_kib) + R"(,"iterations":)" +
                     std::to_string(params.iterations) + R"(,"parallelism":)" + std::to_string(params.parallelism) +
                     R"(},"schemaVersion":2})";
  std::vector<uint8_t> out;
  out.reserve(head.size() + blob.ciphertext.size() + tail.size());
  out.insert(out.end(), head.begin(), head.end());
  // Base64 needs no escaping inside a JSON text.
  out.insert(out.end(), blob.ciphertext.begin(), blob.ciphertext.end());
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

Result<SyncDecryptRequest> parse_decrypt_request(CommandCall& call) {
  RequestReader reader(call);
  TAVORIN_TRY(Json * record, reader.request("struct SyncDecryptRequest"));
  SyncDecryptRequest request;
  TAVORIN_TRY(request.passphrase, reader.passphrase(*record));
  TAVORIN_TRY(request.encrypted, reader.encrypted(*record));
  TAVORIN_TRY(request.params, reader.params_member(*record));
  return request;
}

// A threshold rather than a cap: it is tested after a whole row is appended, so a piece can exceed
// it by up to one row.
constexpr size_t kRowPieceBytes = 256 * 1024;

bool non_empty_object(const Json& record, const char* key) {
  auto it = record.find(key);
  return it != record.end() && it->is_object() && !it->empty();
}

// Accepts 2 and also 2.0, which a JSON writer may produce for the same number. The text "2" and a
// missing member are refused.
bool has_snapshot_schema(const Json& record) {
  if (!record.is_object()) return false;
  auto it = record.find("schemaVersion");
  if (it == record.end()) return false;
  if (it->is_number_integer()) return it->get<int64_t>() == 2;
  if (it->is_number_float()) return it->get<double>() >= 2.0 && it->get<double>() <= 2.0;
  return false;
}

// Changes ASCII letters only, which is enough for hex digits and does not depend on the locale.
std::string lower_case(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Every table's rows as runs of compact JSON array text, each run small enough
// for the page to parse between turns of its loop. Rows are dropped as written.
Json row_pieces(Json& tables) {
  Json pieces = Json::array();
  for (auto& item : tables.items()) {
    Json& rows = item.value();
    if (!rows.is_array()) continue;
    std::string text;
    // An empty `text` means that no array is open. Rows 1 and 2 build `[1`, then `[1,2`, and the
    // flush closes it to `[1,2]`. The clear() after the move guarantees the empty state, so the
    // next row starts with `[` again. A table without rows yields no piece.
    auto flush = [&] {
      if (text.empty()) return;
      text += ']';
      pieces.push_back(Json{{"table", item.key()}, {"rows", std::move(text)}});
      text.clear();
    };
    for (auto& row : rows) {
      text += text.empty() ? '[' : ',';
      text += dump_json(row);
      row = nullptr;
      if (text.size() >= kRowPieceBytes) flush();
    }
    flush();
  }
  return pieces;
}

// A list of blob records with their base64 decoded: `bytes` in place of `base64`.
// Entries that are not records are left out, as the merge would skip them.
Result<Json> decoded_blobs(Json& snapshot, const char* key) {
  Json out = Json::array();
  auto list = snapshot.find(key);
  if (list == snapshot.end() || !list->is_array()) return out;
  for (auto& blob : *list) {
    if (!blob.is_object()) continue;
    auto encoded = blob.find("base64");
    // A missing or non-text `base64` reaches the decoder as an empty view. The view points into
    // `blob`, so the decoding must finish before `blob` is reset below.
    auto decoded = base64_decode(encoded != blob.end() && encoded->is_string() ? encoded->get_ref<const std::string&>()
                                                                               : std::string_view());
    // One undecodable blob fails the whole list, and with it the command, instead of being
    // skipped.
    if (!decoded) return fail(std::string(kSnapshotFileDamaged));
    Json record = Json::object();
    for (auto& field : blob.items())
      if (field.key() != "base64") record[field.key()] = std::move(field.value());
    std::vector<uint8_t> bytes(decoded.value().begin(), decoded.value().end());
    // Frees the decoded string once the vector has its copy, so only one copy of the file is held
    // while the record is built.
    std::string().swap(decoded.value());
    record["bytes"] = Json::binary(std::move(bytes));
    blob = nullptr;
    out.push_back(std::move(record));
  }
  return out;
}

Result<SyncPathHmacRequest> parse_path_hmac_request(CommandCall& call) {
  RequestReader reader(call);
  TAVORIN_TRY(Json * record, reader.request("struct SyncPathHmacRequest"));
  SyncPathHmacRequest request;
  TAVORIN_TRY(request.passphrase, reader.passphrase(*record));
  TAVORIN_TRY(request.params, reader.params_member(*record));
  TAVORIN_TRY(request.path, reader.string(*record, "path"));
  return request;
}

}  // namespace

Result<Json> sync_crypto_create_kdf_params(CommandCall&) {
  TAVORIN_TRY(SyncKdfParams params, default_kdf_params());
  return to_json(params);
}

Result<Json> sync_crypto_encrypt(CommandCall& call) {
  TAVORIN_TRY(SyncEncryptRequest request, parse_encrypt_request(call));
  TAVORIN_TRY(SyncEncryptResult result, sync_encrypt(std::move(request)));
  return Json{{"encrypted", to_json(result.encrypted)},
              {"params", to_json(result.params)},
              {"plaintextSha256", result.plaintext_sha256},
              {"ciphertextBytes", result.ciphertext_bytes}};
}

Result<Json> sync_crypto_seal_snapshot(CommandCall& call) {
  RequestReader reader(call);
  TAVORIN_TRY(Json * record, reader.request("struct SyncSealSnapshotRequest"));
  SyncEncryptRequest request;
  TAVORIN_TRY(request.passphrase, reader.passphrase(*record));
  TAVORIN_TRY(request.params, reader.params_member(*record));
  std::optional<std::string> path;
  std::optional<std::string> metadata;
  // Presence alone decides here, so an explicit null is refused as a wrong type, unlike `params`
  // in the encrypt request.
  if (record->contains("path")) {
    TAVORIN_TRY(path, reader.string(*record, "path"));
  }
  if (record->contains("metadata")) {
    TAVORIN_TRY(metadata, reader.take_string(*record, "metadata"));
  }
  // The pieces are joined before the key is derived, so a malformed one is refused without paying
  // for Argon2.
  TAVORIN_TRY(request.plaintext, joined_pieces(call, *record));
  // One derivation serves every step of the upload; each seal has its own nonce.
  TAVORIN_TRY(SecretBytes key, sync_key_for(request.passphrase, *request.params));
  TAVORIN_TRY(SyncEncryptResult sealed, seal_sync_payload(key, std::move(request.plaintext)));
  std::vector<uint8_t> envelope = envelope_bytes(sealed.encrypted, *request.params);
  std::string_view envelope_text(reinterpret_cast<const char*>(envelope.data()), envelope.size());
  // Hash and size are taken while `envelope` still owns its bytes. `envelope_text` only views
  // them, and they are moved into the answer at the end.
  Json answer{{"contentHash", sha256_hex(envelope_text)},
              {"sizeBytes", envelope.size()},
              {"plaintextSha256", sealed.plaintext_sha256}};
  if (path) {
    TAVORIN_TRY(std::string digest, path_hmac_with_key(key, *path));
    answer["pathHmac"] = std::move(digest);
  }
  if (metadata) {
    TAVORIN_TRY(SyncEncryptResult meta, seal_sync_payload(key, std::move(*metadata)));
    answer["metadata"] = to_json(meta.encrypted);
  }
  answer["envelope"] = Json::binary(std::move(envelope));
  return answer;
}

Result<Json> sync_crypto_decrypt(CommandCall& call) {
  TAVORIN_TRY(SyncDecryptRequest request, parse_decrypt_request(call));
  TAVORIN_TRY(SyncDecryptResult result, sync_decrypt(request));
  return Json{{"plaintext", std::move(result.plaintext)}, {"plaintextSha256", result.plaintext_sha256}};
}

Result<Json> sync_crypto_open_snapshot(CommandCall& call) {
  RequestReader reader(call);
  TAVORIN_TRY(Json * record, reader.request("struct SyncOpenSnapshotRequest"));
  SyncDecryptRequest request;
  TAVORIN_TRY(request.passphrase, reader.passphrase(*record));
  TAVORIN_TRY(std::string content_hash, reader.string(*record, "contentHash"));
  TAVORIN_TRY(std::vector<uint8_t> fetched, Args(call).take_bytes("envelope"));
  std::string_view fetched_text(reinterpret_cast<const char*>(fetched.data()), fetched.size());
  // The hash covers the bytes as fetched, before any parsing, so a damaged download is reported as
  // a checksum mismatch and not as a JSON error.
  if (sha256_hex(fetched_text) != lower_case(std::move(content_hash)))
    return fail(std::string(kSnapshotChecksumMismatch));
  auto envelope = parse_json(fetched_text);
  // Releases the fetched bytes after parsing. `fetched_text` points into them and must not be used
  // from here on.
  std::vector<uint8_t>().swap(fetched);
  if (!envelope || !envelope.value().is_object() || !non_empty_object(envelope.value(), "encrypted") ||
      !non_empty_object(envelope.value(), "params"))
    return fail(std::string(kSnapshotMissingEncryption));
  if (!has_snapshot_schema(envelope.value())) return fail(std::string(kSnapshotUnsupportedSchema));
  // These readers report a wrong inner type with the `request` argument sentence, although the
  // value comes from the envelope.
  TAVORIN_TRY(request.encrypted, reader.encrypted(envelope.value()));
  TAVORIN_TRY(request.params, reader.params_member(envelope.value()));
  // The ciphertext has been copied into `request`, so the parsed envelope is dropped before the
  // derivation and decryption need their memory. For the same reason the ciphertext and the
  // plaintext text are released below, each as soon as its successor exists.
  envelope.value() = nullptr;
  TAVORIN_TRY(SyncDecryptResult opened, sync_decrypt(request));
  request.encrypted = {};
  auto parsed = parse_json(opened.plaintext);
  std::string().swap(opened.plaintext);
  if (!parsed) return fail(std::string(kSnapshotUnreadable) + parsed.error());
  Json& snapshot = parsed.value();
  if (!has_snapshot_schema(snapshot)) return fail(std::string(kSnapshotUnsupportedSchema));
  // Both blob lists are decoded before the rows are written out, so a damaged file ends the call
  // before that work is done.
  TAVORIN_TRY(Json documents, decoded_blobs(snapshot, "documentBlobs"));
  TAVORIN_TRY(Json recordings, decoded_blobs(snapshot, "recordingBlobs"));
  auto tables = snapshot.find("tables");
  auto exported = snapshot.find("exportedAt");
  Json answer{{"plaintextSha256", opened.plaintext_sha256},
              {"schemaVersion", 2},
              {"exportedAt", exported != snapshot.end() ? *exported : Json(nullptr)}};
  // row_pieces empties the rows of `snapshot` as it goes, so the tables cannot be read again after
  // this.
  answer["tables"] = tables != snapshot.end() && tables->is_object() ? row_pieces(*tables) : Json(nullptr);
  answer["documentBlobs"] = std::move(documents);
  answer["recordingBlobs"] = std::move(recordings);
  return answer;
}

Result<Json> sync_crypto_path_hmac(CommandCall& call) {
  // Each call pays for its own derivation. When a snapshot is being sealed anyway, its `path`
  // member gets the digest from the key already derived.
  TAVORIN_TRY(SyncPathHmacRequest request, parse_path_hmac_request(call));
  TAVORIN_TRY(std::string digest, sync_path_hmac(request));
  return Json(std::move(digest));
}

}  // namespace tavorin::lib
