/*
 * Stores file assets in SQLite, either as one blob or as numbered chunks, and reads and deletes
 * them again. Writers first refuse values over the database's length limit, then put the asset row
 * in place, remove the other kind of content, store the bytes and bring the row's size and hash
 * into line. Most public functions open a connection for the call, and the transactional ones
 * commit just before they answer. The streaming writer instead works on its caller's connection
 * and leaves the commit to that caller. Failing statements return early with a prefix naming the
 * step, so nothing after them runs.
 */
#include "files/blob_store.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

namespace tavorin::files {
namespace {

// The cause is a std::string, so the sum is a string join and not pointer arithmetic on the
// prefix. The Error converts into whichever Status or Result the calling function returns.
Error with_prefix(const char* prefix, const std::string& cause) { return fail(prefix + cause); }

// Large enough that SQLite reads most overflow pages straight into it.
constexpr size_t kBlobPieceBytes = 256 * 1024;

// An incremental read handle on one stored value, closed with its owner.
class OpenBlob {
 public:
  // Error: "Could not read document blob: " + cause.
  static Result<OpenBlob> open(sqlite::Connection& db, const char* table, const char* column, int64_t rowid) {
    // The handle goes into its owner before the result code is looked at, so each path out of here
    // closes it at most once. A failed open leaves the pointer null and the destructor then does
    // nothing. The error text is taken while the failed open is still the connection's latest
    // call.
    sqlite3_blob* blob = nullptr;
    int rc = sqlite3_blob_open(db.handle(), "main", table, column, rowid, 0, &blob);
    OpenBlob held(db, blob);
    if (rc != SQLITE_OK) return with_prefix(kReadBlobFailed, db.last_error());
    return held;
  }
  // The source is left with a null handle, so after open() returns its object by value only the
  // final owner closes the blob.
  OpenBlob(OpenBlob&& other) noexcept : db_(other.db_), blob_(std::exchange(other.blob_, nullptr)) {}
  OpenBlob(const OpenBlob&) = delete;
  OpenBlob& operator=(const OpenBlob&) = delete;
  OpenBlob& operator=(OpenBlob&&) = delete;
  ~OpenBlob() {
    if (blob_) sqlite3_blob_close(blob_);
  }

  // SQLite reports the length as an int, so any offset or length inside the value also fits the
  // int casts in read().
  uint64_t size() const { return static_cast<uint64_t>(sqlite3_blob_bytes(blob_)); }
  // Fills the whole span or fails; there is no short count. The caller must keep offset plus
  // length within size(), since SQLite refuses a range that runs past the end.
  Status read(std::span<uint8_t> into, uint64_t offset) {
    int rc = sqlite3_blob_read(blob_, into.data(), static_cast<int>(into.size()), static_cast<int>(offset));
    if (rc != SQLITE_OK) return with_prefix(kReadBlobFailed, db_->last_error());
    return ok_status();
  }

 private:
  OpenBlob(sqlite::Connection& db, sqlite3_blob* blob) : db_(&db), blob_(blob) {}
  // Not owned, and used for the error text of a failed read. The connection must outlive this
  // object, which holds when it is declared first in the same scope.
  sqlite::Connection* db_;
  sqlite3_blob* blob_;
};

// Writes the high half of each byte before the low half: 0xa7 gives "a7" and 0x05 gives "05", so
// leading zeros are kept and the text is exactly twice as long as the digest.
std::string hex_of(std::span<const unsigned char> digest) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(digest.size() * 2);
  for (unsigned char byte : digest) {
    out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 0x0f]);
  }
  return out;
}

// Builds the answer from what the caller passed in, without reading the row back. After a chunk
// write that does not finalize, the stored row can therefore still hold older descriptive fields
// than this answer.
FileAssetMeta meta_from(const AssetFields& fields, std::string_view type, uint64_t byte_size) {
  return FileAssetMeta{fields.asset_id, std::string(type), fields.project_id, fields.linked_id,
                       fields.name,     fields.mime_type,  byte_size,         files_uri(type, fields.asset_id)};
}

// A value exactly at the limit passes and one byte more is refused. Callers run this before their
// first write, so an oversized value costs no database work and reports the same cause text as the
// database would.
Status refuse_oversized(const sqlite::Connection& db, size_t size, const char* prefix) {
  if (static_cast<uint64_t>(size) > static_cast<uint64_t>(db.max_value_length())) return with_prefix(prefix, kTooBig);
  return ok_status();
}

Result<WriteTransaction> begin_write(sqlite::Connection& db) {
  auto tx = WriteTransaction::begin(db);
  if (!tx) return with_prefix(kUpsertFailed, tx.error());
  return std::move(tx).value();
}

// Makes sure a recording row exists for a chunk write: a new row starts as an
// empty recording; a document row becomes one and loses its blob and hash, since
// its content is now whatever the chunks hold.
Status ensure_chunked_row(sqlite::Connection& db, const AssetFields& fields) {
  // Three statements bring any starting state to a recording without a blob. The insert does
  // nothing for an existing id, so it neither resets the size of a recording nor changes its name;
  // new descriptive fields reach an existing row only through finalize_chunked.
  std::string now = now_rfc3339();
  auto insert = db.prepare(
      "INSERT INTO file_assets (id, asset_type, project_id, linked_id, name, mime_type, byte_size, sha256, "
      "created_at, updated_at) VALUES (?1, 'recording', ?2, ?3, ?4, ?5, 0, NULL, ?6, ?6) "
      "ON CONFLICT(id) DO NOTHING");
  if (!insert) return with_prefix(kUpsertFailed, insert.error());
  insert->bind(1, fields.asset_id).bind(2, fields.project_id).bind(3, fields.linked_id).bind(4, fields.name);
  insert->bind(5, fields.mime_type).bind(6, now);
  if (auto done = insert->run(); !done) return with_prefix(kUpsertFailed, done.error());

  // The type test limits this to former documents. A recording that already exists, or was
  // inserted just above, keeps its size, hash and update time.
  auto convert = db.prepare(
      "UPDATE file_assets SET asset_type = 'recording', byte_size = 0, sha256 = NULL, updated_at = ?2 "
      "WHERE id = ?1 AND asset_type <> 'recording'");
  if (!convert) return with_prefix(kUpsertFailed, convert.error());
  convert->bind(1, fields.asset_id).bind(2, now);
  if (auto done = convert->run(); !done) return with_prefix(kUpsertFailed, done.error());

  // Runs for recordings too, where it matches no row and still succeeds.
  auto drop_blob = db.prepare("DELETE FROM document_blobs WHERE asset_id = ?1");
  if (!drop_blob) return with_prefix(kUpsertFailed, drop_blob.error());
  drop_blob->bind(1, fields.asset_id);
  if (auto done = drop_blob->run(); !done) return with_prefix(kUpsertFailed, done.error());
  return ok_status();
}

// Writing an index again replaces its data, so a repeated chunk neither fails nor adds a row. The
// asset row must already exist, which is why callers run ensure_chunked_row first.
Status put_chunk(sqlite::Connection& db, const std::string& asset_id, uint32_t index, std::span<const uint8_t> data) {
  auto insert = db.prepare(
      "INSERT INTO file_chunks (asset_id, chunk_index, data) VALUES (?1, ?2, ?3) "
      "ON CONFLICT(asset_id, chunk_index) DO UPDATE SET data = excluded.data");
  if (!insert) return with_prefix(kWriteChunkFailed, insert.error());
  insert->bind(1, asset_id).bind(2, static_cast<int64_t>(index)).bind_blob(3, data);
  if (auto done = insert->run(); !done) return with_prefix(kWriteChunkFailed, done.error());
  return ok_status();
}

// Sets the row's size to the sum of its chunk lengths; answers that sum.
Result<uint64_t> finalize_chunked(sqlite::Connection& db, const AssetFields& fields) {
  // SUM over no rows is NULL, which COALESCE turns into 0, so an asset without chunks gets size 0.
  // Chunks of 4, 0 and 3 bytes give 7. Gaps in the indices are not checked; whatever rows are
  // present count.
  auto sum = db.prepare("SELECT COALESCE(SUM(length(data)), 0) FROM file_chunks WHERE asset_id = ?1");
  if (!sum) return with_prefix(kComputeSizeFailed, sum.error());
  sum->bind(1, fields.asset_id);
  auto row = sum->step();
  if (!row) return with_prefix(kComputeSizeFailed, row.error());
  if (!*row) return with_prefix(kComputeSizeFailed, kNoRows);
  auto size = static_cast<uint64_t>(sum->column_int64(0));
  // This upsert also brings the name, project and other descriptive fields up to date. The hash is
  // stored as NULL because chunked content is never hashed as a whole.
  TAVORIN_CHECK(upsert_file_asset(db, fields, kAssetTypeRecording, size, nullptr));
  return size;
}

Status commit(WriteTransaction& tx, const char* prefix) {
  if (auto done = tx.commit(); !done) return with_prefix(prefix, done.error());
  return ok_status();
}

}  // namespace

Json to_json(const FileAssetMeta& meta) {
  return Json{{"assetId", meta.asset_id},
              {"assetType", meta.asset_type},
              {"projectId", meta.project_id},
              {"linkedId", meta.linked_id},
              {"name", meta.name},
              {"mimeType", meta.mime_type},
              {"byteSize", meta.byte_size},
              {"storageUri", meta.storage_uri}};
}

Json to_json(const FileAssetChunk& chunk) {
  return Json{{"assetId", chunk.asset_id},
              {"chunkIndex", chunk.chunk_index},
              {"data", Json::binary(chunk.data)},
              {"totalChunks", chunk.total_chunks}};
}

std::string sha256_hex(std::span<const uint8_t> bytes) {
  // The buffer has room for the largest digest OpenSSL supports. SHA-256 fills 32 bytes and
  // reports that in length, so only those are turned into text.
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr);
  return hex_of(std::span<const unsigned char>(digest.data(), length));
}

Status upsert_file_asset(sqlite::Connection& db, const AssetFields& fields, std::string_view asset_type,
                         uint64_t byte_size, const std::string* sha256) {
  // An update in place keeps the existing row and leaves created_at out of its SET list, so the
  // first value survives. Replacing the row instead would delete it first and set off the foreign
  // key actions on its content. On a first insert, ?9 gives both times the same value.
  auto upsert = db.prepare(
      "INSERT INTO file_assets (id, asset_type, project_id, linked_id, name, mime_type, byte_size, sha256, "
      "created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?9) "
      "ON CONFLICT(id) DO UPDATE SET asset_type = excluded.asset_type, project_id = excluded.project_id, "
      "linked_id = excluded.linked_id, name = excluded.name, mime_type = excluded.mime_type, "
      "byte_size = excluded.byte_size, sha256 = excluded.sha256, updated_at = excluded.updated_at");
  if (!upsert) return with_prefix(kUpsertFailed, upsert.error());
  upsert->bind(1, fields.asset_id).bind(2, asset_type).bind(3, fields.project_id).bind(4, fields.linked_id);
  upsert->bind(5, fields.name).bind(6, fields.mime_type).bind(7, static_cast<int64_t>(byte_size));
  // Callers pass null when there is no hash for the content, or not yet. It is bound explicitly so
  // that a hash of earlier content does not stay on the row.
  if (sha256)
    upsert->bind(8, *sha256);
  else
    upsert->bind_null(8);
  upsert->bind(9, now_rfc3339());
  if (auto done = upsert->run(); !done) return with_prefix(kUpsertFailed, done.error());
  return ok_status();
}

Result<FileAssetMeta> save_document_blob(const FilesDbLocation& location, const AssetFields& fields,
                                         std::span<const uint8_t> data) {
  TAVORIN_TRY(auto db, open_files_database(location));
  TAVORIN_CHECK(refuse_oversized(db, data.size(), kSaveBlobFailed));
  // Hashed before the transaction begins, so the time spent on a large document does not lengthen
  // the write.
  std::string digest = sha256_hex(data);
  TAVORIN_TRY(auto tx, begin_write(db));
  // The asset row comes first because the blob row refers to it. From here to the commit, an early
  // return leaves the transaction uncommitted and the earlier content in force.
  TAVORIN_CHECK(upsert_file_asset(db, fields, kAssetTypeDocument, data.size(), &digest));

  auto clear = db.prepare("DELETE FROM file_chunks WHERE asset_id = ?1");
  if (!clear) return with_prefix(kClearChunksFailed, clear.error());
  clear->bind(1, fields.asset_id);
  if (auto done = clear->run(); !done) return with_prefix(kClearChunksFailed, done.error());

  auto blob = db.prepare(
      "INSERT INTO document_blobs (asset_id, data) VALUES (?1, ?2) "
      "ON CONFLICT(asset_id) DO UPDATE SET data = excluded.data");
  if (!blob) return with_prefix(kSaveBlobFailed, blob.error());
  blob->bind(1, fields.asset_id).bind_blob(2, data);
  if (auto done = blob->run(); !done) return with_prefix(kSaveBlobFailed, done.error());
  TAVORIN_CHECK(commit(tx, kSaveBlobFailed));
  return meta_from(fields, kAssetTypeDocument, data.size());
}

Status stream_document_blob(sqlite::Connection& db, const AssetFields& fields, uint64_t size,
                            const ByteSource& source) {
  // There is no commit in this function. An error after this check can leave a new row, removed
  // chunks or a partly filled blob in the caller's transaction, so the caller must abandon that
  // transaction and not commit it.
  TAVORIN_CHECK(refuse_oversized(db, static_cast<size_t>(size), kSaveBlobFailed));
  // The hash is unknown until the last byte has been read, so the row starts with NULL and gets
  // its hash in the final statement.
  TAVORIN_CHECK(upsert_file_asset(db, fields, kAssetTypeDocument, size, nullptr));
  auto clear = db.prepare("DELETE FROM file_chunks WHERE asset_id = ?1");
  if (!clear) return with_prefix(kClearChunksFailed, clear.error());
  clear->bind(1, fields.asset_id);
  if (auto done = clear->run(); !done) return with_prefix(kClearChunksFailed, done.error());

  // The row is made at its full size first and then filled in place, so each
  // piece lands in its own pages without building the whole value anywhere.
  auto blob = db.prepare(
      "INSERT INTO document_blobs (asset_id, data) VALUES (?1, zeroblob(?2)) "
      "ON CONFLICT(asset_id) DO UPDATE SET data = excluded.data RETURNING rowid");
  // RETURNING gives the rowid whether the row was inserted or updated; the connection's last
  // insert rowid would not cover the update case.
  if (!blob) return with_prefix(kSaveBlobFailed, blob.error());
  blob->bind(1, fields.asset_id).bind(2, static_cast<int64_t>(size));
  auto row = blob->step();
  if (!row) return with_prefix(kSaveBlobFailed, row.error());
  if (!*row) return with_prefix(kSaveBlobFailed, kNoRows);
  // Read before run() is called, because a column can only be read while the statement stands on
  // its row.
  int64_t rowid = blob->column_int64(0);
  if (auto done = blob->run(); !done) return with_prefix(kSaveBlobFailed, done.error());

  sqlite3_blob* handle = nullptr;
  // The argument 1 opens the blob for writing. The error text is copied before the close, since
  // closing is another call on the connection and could change its last error.
  if (sqlite3_blob_open(db.handle(), "main", "document_blobs", "data", rowid, 1, &handle) != SQLITE_OK) {
    std::string cause = db.last_error();
    sqlite3_blob_close(handle);
    return with_prefix(kSaveBlobFailed, cause);
  }
  std::unique_ptr<sqlite3_blob, int (*)(sqlite3_blob*)> held(handle, &sqlite3_blob_close);
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> digest(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!digest || EVP_DigestInit_ex(digest.get(), EVP_sha256(), nullptr) != 1)
    return with_prefix(kSaveBlobFailed, "could not start the content hash");
  // One buffer per thread, kept between calls. The source must not start another streamed save on
  // the same thread, because that would overwrite the bytes of this one.
  thread_local std::vector<uint8_t> piece(kBlobPieceBytes);
  uint64_t filled = 0;
  while (true) {
    // For 600000 bytes and a source that fills each request, the rooms are 262144, 262144, 75712
    // and then 0, and the last is sent as a request for 1 byte. A size of 0 goes straight to that
    // request.
    size_t room = static_cast<size_t>(std::min<uint64_t>(piece.size(), size - filled));
    // One byte more than is left is asked for at the end, to find a source
    // that grew.
    TAVORIN_TRY(size_t got, source(std::span(piece.data(), room == 0 ? 1 : room)));
    // The one way out of the loop without an error. A source may fill less than it was asked for;
    // only an answer of 0 ends the content.
    if (got == 0) break;
    // With no room left, any byte means the source is longer than declared. A count above the room
    // is refused as well, before it can make the hash or the write read past what was asked for.
    if (room == 0 || got > room) return with_prefix(kSaveBlobFailed, kSourceChangedSize);
    EVP_DigestUpdate(digest.get(), piece.data(), got);
    // An incremental write cannot change a blob's length, which is why the row was made at full
    // size. The size check at the top also keeps the offset within the int range.
    if (sqlite3_blob_write(held.get(), piece.data(), static_cast<int>(got), static_cast<int>(filled)) != SQLITE_OK)
      return with_prefix(kSaveBlobFailed, db.last_error());
    filled += got;
  }
  // Catches a source that ended early; the rest of the blob would otherwise stay as the zero bytes
  // it was created with.
  if (filled != size) return with_prefix(kSaveBlobFailed, kSourceChangedSize);
  held.reset();

  std::array<unsigned char, EVP_MAX_MD_SIZE> hash{};
  unsigned int length = 0;
  EVP_DigestFinal_ex(digest.get(), hash.data(), &length);
  // Completes the row written at the start. The digest covers exactly the pieces written to the
  // blob, in the same order, so it matches what sha256_hex gives for the whole content.
  auto hashed = db.prepare("UPDATE file_assets SET sha256 = ?2 WHERE id = ?1");
  if (!hashed) return with_prefix(kUpsertFailed, hashed.error());
  hashed->bind(1, fields.asset_id).bind(2, hex_of(std::span<const unsigned char>(hash.data(), length)));
  if (auto done = hashed->run(); !done) return with_prefix(kUpsertFailed, done.error());
  return ok_status();
}

Result<std::vector<uint8_t>> read_document_blob(const FilesDbLocation& location, const std::string& asset_id) {
  // The sink's bytes are handed out only after a complete read; on an error they are dropped with
  // the sink.
  VectorByteSink sink;
  TAVORIN_CHECK(read_document_blob_into(location, asset_id, sink));
  return sink.take();
}

Status read_document_blob_into(const FilesDbLocation& location, const std::string& asset_id, ByteSink& sink) {
  TAVORIN_TRY(auto db, open_files_database(location));
  // The statement stays on its row while the blob is read: the read transaction
  // it holds keeps the row as it was found.
  auto select = db.prepare("SELECT rowid FROM document_blobs WHERE asset_id = ?1");
  if (!select) return with_prefix(kReadBlobFailed, select.error());
  select->bind(1, asset_id);
  auto row = select->step();
  if (!row) return with_prefix(kReadBlobFailed, row.error());
  if (!*row) return with_prefix(kReadBlobFailed, kNoRows);
  // The handle is declared after the connection and the statement, so it is closed before either
  // of them goes away.
  TAVORIN_TRY(auto blob, OpenBlob::open(db, "document_blobs", "data", select->column_int64(0)));
  uint64_t size = blob.size();
  // The sink learns the total before the first piece arrives.
  sink.expect(size);
  // Warm after a thread's first read, so pieces never land in fresh pages.
  thread_local std::vector<uint8_t> piece(kBlobPieceBytes);
  // 300000 bytes arrive as pieces of 262144 and 37856; an empty blob makes no append at all. An
  // error partway leaves the sink with the earlier pieces, so its content counts only when this
  // function succeeds. The sink must use or copy each piece during append, as the next read
  // overwrites the buffer.
  for (uint64_t offset = 0; offset < size;) {
    auto length = static_cast<size_t>(std::min<uint64_t>(piece.size(), size - offset));
    TAVORIN_CHECK(blob.read(std::span(piece.data(), length), offset));
    TAVORIN_CHECK(sink.append(std::span<const uint8_t>(piece.data(), length)));
    offset += length;
  }
  return ok_status();
}

Result<FileAssetMeta> write_file_asset_chunk(const FilesDbLocation& location, const AssetFields& fields,
                                             uint32_t chunk_index, std::span<const uint8_t> data, bool finalize) {
  TAVORIN_TRY(auto db, open_files_database(location));
  TAVORIN_CHECK(refuse_oversized(db, data.size(), kWriteChunkFailed));
  TAVORIN_TRY(auto tx, begin_write(db));
  TAVORIN_CHECK(ensure_chunked_row(db, fields));
  TAVORIN_CHECK(put_chunk(db, fields.asset_id, chunk_index, data));
  // Stays 0 in the answer when the call does not finalize, even if an existing recording's row
  // still holds the size of an earlier finalize.
  uint64_t size = 0;
  if (finalize) {
    // Runs after put_chunk and in the same transaction, so the sum includes the chunk just
    // written.
    TAVORIN_TRY(size, finalize_chunked(db, fields));
  }
  TAVORIN_CHECK(commit(tx, kWriteChunkFailed));
  return meta_from(fields, kAssetTypeRecording, size);
}

Result<FileAssetMeta> replace_file_asset_chunks(const FilesDbLocation& location, const AssetFields& fields,
                                                std::span<const std::span<const uint8_t>> chunks) {
  TAVORIN_TRY(auto db, open_files_database(location));
  // The whole list is checked before the transaction starts, so one oversized chunk refuses the
  // call with nothing written.
  for (const auto& chunk : chunks) TAVORIN_CHECK(refuse_oversized(db, chunk.size(), kWriteChunkFailed));
  TAVORIN_TRY(auto tx, begin_write(db));
  TAVORIN_CHECK(ensure_chunked_row(db, fields));
  // Deleting first matters when the new content has fewer chunks: going from five to three would
  // otherwise leave indices 3 and 4 in place and in the size.
  auto clear = db.prepare("DELETE FROM file_chunks WHERE asset_id = ?1");
  if (!clear) return with_prefix(kClearChunksFailed, clear.error());
  clear->bind(1, fields.asset_id);
  if (auto done = clear->run(); !done) return with_prefix(kClearChunksFailed, done.error());
  for (size_t i = 0; i < chunks.size(); ++i)
    TAVORIN_CHECK(put_chunk(db, fields.asset_id, static_cast<uint32_t>(i), chunks[i]));
  // An empty list is valid and leaves a recording with no chunks and size 0.
  TAVORIN_TRY(uint64_t size, finalize_chunked(db, fields));
  TAVORIN_CHECK(commit(tx, kWriteChunkFailed));
  return meta_from(fields, kAssetTypeRecording, size);
}

Result<FileAssetChunk> read_file_asset_chunk(const FilesDbLocation& location, const std::string& asset_id,
                                             uint32_t chunk_index) {
  TAVORIN_TRY(auto db, open_files_database(location));
  // This statement stays on its row until the function returns, so the read transaction it holds
  // also covers the query below, and the count and the data come from the same state of the
  // database.
  auto count = db.prepare("SELECT COUNT(*) FROM file_chunks WHERE asset_id = ?1");
  if (!count) return with_prefix(kCountChunksFailed, count.error());
  count->bind(1, asset_id);
  auto counted = count->step();
  if (!counted) return with_prefix(kCountChunksFailed, counted.error());
  if (!*counted) return with_prefix(kCountChunksFailed, kNoRows);
  // The number of rows, not the highest index plus one: chunks at indices 0 and 5 give 2.
  auto total = static_cast<uint32_t>(count->column_int64(0));

  auto select = db.prepare("SELECT data FROM file_chunks WHERE asset_id = ?1 AND chunk_index = ?2");
  if (!select) return with_prefix(kReadChunkFailed, select.error());
  select->bind(1, asset_id).bind(2, static_cast<int64_t>(chunk_index));
  auto row = select->step();
  if (!row) return with_prefix(kReadChunkFailed, row.error());
  // An unknown asset and a missing index end here with the same cause, since a count of 0 is not
  // an error in itself.
  if (!*row) return with_prefix(kReadChunkFailed, kNoRows);
  return FileAssetChunk{asset_id, chunk_index, select->column_blob(0), total};
}

Result<FileAssetMeta> read_file_asset_meta(const FilesDbLocation& location, const std::string& asset_id) {
  TAVORIN_TRY(auto db, open_files_database(location));
  auto select = db.prepare(
      "SELECT id, asset_type, project_id, linked_id, name, mime_type, byte_size FROM file_assets WHERE id = ?1");
  if (!select) return with_prefix(kReadMetaFailed, select.error());
  select->bind(1, asset_id);
  auto row = select->step();
  if (!row) return with_prefix(kReadMetaFailed, row.error());
  if (!*row) return with_prefix(kReadMetaFailed, kNoRows);
  FileAssetMeta meta{select->column_text(0),
                     select->column_text(1),
                     select->column_text(2),
                     select->column_text(3),
                     select->column_text(4),
                     select->column_text(5),
                     static_cast<uint64_t>(select->column_int64(6)),
                     ""};
  // The URI is not stored in the row. It is derived from the type and id just read, so it follows
  // a change of type from document to recording.
  meta.storage_uri = files_uri(meta.asset_type, meta.asset_id);
  return meta;
}

Status delete_file_asset_record(const FilesDbLocation& location, const std::string& asset_id) {
  TAVORIN_TRY(auto db, open_files_database(location));
  // Names only the asset row; removing its blob or chunks rests on the database schema and not on
  // a statement here.
  auto remove = db.prepare("DELETE FROM file_assets WHERE id = ?1");
  if (!remove) return with_prefix(kDeleteAssetFailed, remove.error());
  remove->bind(1, asset_id);
  if (auto done = remove->run(); !done) return with_prefix(kDeleteAssetFailed, done.error());
  return ok_status();
}

Status delete_file_asset_record(const std::string& asset_id) {
  // A failure to find the current database is passed on as it is, without the delete prefix.
  TAVORIN_TRY(auto location, current_files_db());
  return delete_file_asset_record(location, asset_id);
}

Result<uint64_t> delete_file_assets_for_project(const FilesDbLocation& location, const std::string& project_id) {
  TAVORIN_TRY(auto db, open_files_database(location));
  auto remove = db.prepare("DELETE FROM file_assets WHERE project_id = ?1");
  if (!remove) return with_prefix(kDeleteProjectAssetsFailed, remove.error());
  remove->bind(1, project_id);
  if (auto done = remove->run(); !done) return with_prefix(kDeleteProjectAssetsFailed, done.error());
  // SQLite counts only rows deleted directly by the latest statement, not those removed by foreign
  // key actions, so three assets with forty chunks answer 3. It must be read before another
  // statement changes rows on this connection. A project without assets answers 0.
  return static_cast<uint64_t>(sqlite3_changes64(db.handle()));
}

}  // namespace tavorin::files
