/*
 * Drives the blob store against temporary files databases and checks each outcome from two sides:
 * what the store's functions answer, and what plain SQL finds in the tables. Documents go in
 * through whole saves or a streamed source, recordings through numbered chunks, and both kinds
 * share the asset row that carries hash, size and timestamps. Tests that store content build their
 * own database, so ids can repeat between tests. The failure tests follow one pattern: store
 * something good, make the next write fail, then show that the row and the bytes still belong
 * together.
 */
#include "files/blob_store.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
#include <thread>

#include "files/files_test_support.h"

namespace tavorin::files {
namespace {

using test::TempFilesDb;

// The id doubles as the linked id and, with ".bin" added, as the name, so a test can predict all
// the metadata from the id alone. The initializer is positional: id, project, linked id, name,
// MIME type.
AssetFields fields(const std::string& id, const std::string& project = "project-1") {
  return AssetFields{id, project, id, id + ".bin", "application/octet-stream"};
}

// The braces select the iterator-range constructor, so "abc" becomes exactly three bytes with no
// terminator.
std::vector<uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// Reads a column past the store's own readers, so a wrong row can't be masked by a reader with the
// same mistake. Values come back as text, which is why sizes are compared with strings such as
// "8". A row that doesn't exist reads as an empty string, and the failed-save tests rely on that.
// Column and id are pasted into the statement, so pass only literals without quotes.
std::string stored(const TempFilesDb& db, const std::string& column, const std::string& id) {
  return test::query_text(db.location, "SELECT " + column + " FROM file_assets WHERE id = '" + id + "'");
}

TEST(FilesDatabase, TimestampsAreRfc3339WithTrimmedFraction) {
  using namespace std::chrono;
  struct Case {
    const char* name;
    sys_seconds seconds;
    uint32_t nanos;
    const char* expected;
  };
  // Trailing zeros of the fraction go: 500'000'000 ns prints as ".5", and 0 ns prints no dot at
  // all. Years 0 and 9999 bound what four digits can hold; a time outside them becomes the epoch,
  // and the 1 ns of the year 10000 case is dropped along with the date.
  const Case cases[] = {
      {"whole second", sys_days{2024y / 5 / 1} + 10h + 20min + 30s, 0, "2024-05-01T10:20:30Z"},
      {"half second", sys_days{2024y / 5 / 1} + 10h + 20min + 30s, 500'000'000, "2024-05-01T10:20:30.5Z"},
      {"nanoseconds", sys_days{1999y / 12 / 31} + 23h + 59min + 59s, 123'456'789, "1999-12-31T23:59:59.123456789Z"},
      {"year 0", sys_days{year{0} / 1 / 1}, 0, "0000-01-01T00:00:00Z"},
      {"year 10000", sys_days{year{10000} / 1 / 1}, 1, "1970-01-01T00:00:00Z"},
      {"before year 0", sys_days{year{-1} / 12 / 31}, 0, "1970-01-01T00:00:00Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(rfc3339_utc(c.seconds, c.nanos), c.expected) << c.name;
}

TEST(FilesDatabase, ConnectionsEnforceForeignKeys) {
  TempFilesDb db;
  auto connection = open_files_database(db.location);
  ASSERT_TRUE(connection) << connection.error();
  // SQLite keeps this setting per connection, not in the file, so it has to be switched on at
  // every open. Asking the connection just opened is therefore the only meaningful check.
  auto pragma = connection->prepare("PRAGMA foreign_keys");
  ASSERT_TRUE(pragma);
  ASSERT_TRUE(*pragma->step());
  EXPECT_EQ(pragma->column_int64(0), 1);
}

TEST(FilesDatabase, OpeningAnUnusableFileIsReported) {
  test::TempDir dir;
  // SQLite can create a database file but not its parent directory, so the absent "missing"
  // directory makes the open fail.
  auto opened = open_files_database(FilesDbLocation{(dir.path() / "missing" / "tavorin_files.db").string()});
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), "Could not open files database: unable to open database file");
}

TEST(FilesDatabase, AssetIdsWithControlCharactersAreRefused) {
  // The explicit length 3 keeps the NUL inside the string; without it the literal would end after
  // "a". The last id is DEL, a control character that lies above the printable ASCII range, so a
  // test for bytes below 0x20 alone would let it through.
  for (std::string id : {std::string("a\0b", 3), std::string("line\nbreak"), std::string("tab\t"), std::string("\x7f")})
    EXPECT_EQ(check_asset_id(id).error(), kAssetIdControlCharacters);
  // Slashes, spaces and the bytes above 0x7f that UTF-8 uses for accented letters are accepted. So
  // is the empty id, since the check looks only for forbidden characters.
  EXPECT_TRUE(check_asset_id("document-1/with slash and ünïcode"));
  EXPECT_TRUE(check_asset_id(""));
}

TEST(BlobStore, SavedDocumentReadsBackWithMetaAndHash) {
  TempFilesDb db;
  struct Case {
    const char* name;
    std::vector<uint8_t> data;
    const char* sha256;
  };
  // The digests are written out instead of computed with sha256_hex, so an error in the hashing
  // code can't appear on both sides of the comparison. The empty document is a real document with
  // a hash of its own, not a missing one.
  const Case cases[] = {
      {"three bytes", {1, 2, 3}, "039058c6f2c0cb492c533b0a4d14ef77cc0f78abccced5287d84a1a2011cfb81"},
      {"empty", {}, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
  };
  for (const auto& c : cases) {
    std::string id = std::string("document-") + c.name;
    auto meta = save_document_blob(db.location, fields(id), c.data);
    ASSERT_TRUE(meta) << meta.error();
    // Comparing the dumped text pins the order of the keys as well as their values.
    EXPECT_EQ(to_json(*meta).dump(), Json({{"assetId", id},
                                           {"assetType", "document"},
                                           {"projectId", "project-1"},
                                           {"linkedId", id},
                                           {"name", id + ".bin"},
                                           {"mimeType", "application/octet-stream"},
                                           {"byteSize", c.data.size()},
                                           {"storageUri", "tavorin-files://document/" + id}})
                                         .dump())
        << c.name;
    auto read = read_document_blob(db.location, id);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, c.data) << c.name;
    EXPECT_EQ(stored(db, "sha256", id), c.sha256) << c.name;
    // The answer of a save and the metadata read later must agree, so a caller may keep the first
    // without asking again.
    auto stored_meta = read_file_asset_meta(db.location, id);
    ASSERT_TRUE(stored_meta);
    EXPECT_EQ(to_json(*stored_meta), to_json(*meta)) << c.name;
  }
}

// A source that hands out `bytes` in pieces of at most `step`, then `extra`
// more bytes than it declared (or stops `short_by` early).
ByteSource source_of(const std::vector<uint8_t>& bytes, size_t step, size_t& at) {
  // Each call copies the smallest of the room offered, `step` and what is left, then moves `at`
  // forward; at the end of the data it returns 0. The vector and `at` are captured by reference
  // and must outlive the source, while `step` is copied.
  return [&bytes, step, &at](std::span<uint8_t> into) -> Result<size_t> {
    size_t n = std::min({into.size(), step, bytes.size() - at});
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), n, into.begin());
    at += n;
    return n;
  };
}

// Streaming stores what a whole save stores; a source whose size is not the
// one declared fails the transaction and leaves the earlier content.
TEST(BlobStore, StreamedDocumentsMatchWholeSavesAndRefuseAChangedSource) {
  TempFilesDb db;
  std::vector<uint8_t> large(2'500'000);
  // The multiple of 7 alone would repeat every 256 bytes. The i / 1000 term shifts the pattern as
  // it goes, so pieces stored twice, dropped or swapped change the content.
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<uint8_t>(i * 7 + i / 1000);
  const std::vector<uint8_t> contents[] = {{}, bytes_of("abc"), large};
  for (const auto& content : contents) {
    std::string id = "doc-" + std::to_string(content.size());
    ASSERT_TRUE(save_document_blob(db.location, fields("whole-" + id), content));
    auto connection = open_files_database(db.location);
    ASSERT_TRUE(connection);
    // Streaming works inside a transaction that the caller begins and commits. The commit has to
    // come before the checks below, because they look at the database through other connections,
    // which see only committed data.
    auto tx = WriteTransaction::begin(*connection);
    size_t at = 0;
    ASSERT_TRUE(stream_document_blob(*connection, fields(id), content.size(), source_of(content, 300'000, at)));
    ASSERT_TRUE(tx->commit());
    EXPECT_EQ(*read_document_blob(db.location, id), content);
    EXPECT_EQ(stored(db, "sha256", id), stored(db, "sha256", "whole-" + id));
    EXPECT_EQ(stored(db, "byte_size", id), std::to_string(content.size()));
    EXPECT_EQ(stored(db, "asset_type", id), "document");
  }

  ASSERT_TRUE(save_document_blob(db.location, fields("kept"), bytes_of("original")));
  // One byte too many declared means the source runs dry early; one too few means it still has a
  // byte to give. Both must fail. Neither pass commits, so leaving the loop body discards whatever
  // was written for "kept".
  for (size_t declared : {large.size() + 1, large.size() - 1}) {
    auto connection = open_files_database(db.location);
    auto tx = WriteTransaction::begin(*connection);
    size_t at = 0;
    auto failed = stream_document_blob(*connection, fields("kept"), declared, source_of(large, 1'000'000, at));
    ASSERT_FALSE(failed) << declared;
    EXPECT_EQ(failed.error(), "Could not save document blob: the file changed size while it was read");
  }
  EXPECT_EQ(*read_document_blob(db.location, "kept"), bytes_of("original"));
  EXPECT_EQ(stored(db, "sha256", "kept"), sha256_hex(bytes_of("original")));
}

TEST(BlobStore, UnknownIdsAnswerTheirPrefixAndNoRows) {
  TempFilesDb db;
  EXPECT_EQ(read_document_blob(db.location, "nope").error(), "Could not read document blob: Query returned no rows");
  EXPECT_EQ(read_file_asset_meta(db.location, "nope").error(),
            "Could not read file asset metadata: Query returned no rows");
  EXPECT_EQ(read_file_asset_chunk(db.location, "nope", 0).error(), "Could not read file chunk: Query returned no rows");
  // Deleting is the exception among these calls: an id without a row counts as success, so a
  // delete can be repeated.
  EXPECT_TRUE(delete_file_asset_record(db.location, "nope"));
}

TEST(BlobStore, ResavingReplacesBytesHashAndTimeButKeepsCreation) {
  TempFilesDb db;
  ASSERT_TRUE(save_document_blob(db.location, fields("doc"), bytes_of("first version")));
  std::string created = stored(db, "created_at", "doc");
  std::string first_updated = stored(db, "updated_at", "doc");
  // Without a pause both saves could get the same timestamp, and the check that updated_at has
  // moved would fail by chance.
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_TRUE(save_document_blob(db.location, AssetFields{"doc", "project-2", "doc", "v2.txt", "text/plain"},
                                 bytes_of("second")));
  EXPECT_EQ(*read_document_blob(db.location, "doc"), bytes_of("second"));
  EXPECT_EQ(stored(db, "created_at", "doc"), created);
  EXPECT_NE(stored(db, "updated_at", "doc"), first_updated);
  EXPECT_EQ(stored(db, "sha256", "doc"), sha256_hex(bytes_of("second")));
  auto meta = read_file_asset_meta(db.location, "doc");
  EXPECT_EQ(meta->project_id, "project-2");
  EXPECT_EQ(meta->name, "v2.txt");
  EXPECT_EQ(meta->byte_size, 6u);
}

// Used to keep "recording" and the chunks' size after a document save over a
// chunked id, and a document's blob and hash under chunks written later.
TEST(BlobStore, WritingOneKindReplacesTheOtherKindsContent) {
  TempFilesDb db;
  ASSERT_TRUE(write_file_asset_chunk(db.location, fields("mixed"), 0, bytes_of("chunk"), true));
  ASSERT_TRUE(save_document_blob(db.location, fields("mixed"), bytes_of("blob")));
  EXPECT_EQ(stored(db, "asset_type", "mixed"), "document");
  EXPECT_TRUE(test::chunk_rows(db.location, "mixed").empty());

  // The row now changes kind the other way. The chunk isn't finalized, so the size must drop to 0:
  // neither the 4 bytes of "blob" nor the 5 of "again" may show. The document's hash is cleared
  // too, as it describes content that is gone.
  auto meta = write_file_asset_chunk(db.location, fields("mixed"), 0, bytes_of("again"), false);
  ASSERT_TRUE(meta) << meta.error();
  EXPECT_EQ(stored(db, "asset_type", "mixed"), "recording");
  EXPECT_EQ(stored(db, "sha256", "mixed"), "");
  EXPECT_EQ(stored(db, "byte_size", "mixed"), "0");
  EXPECT_EQ(read_document_blob(db.location, "mixed").error(), "Could not read document blob: Query returned no rows");
}

TEST(BlobStore, ChunkWritesSetTheSizeOnlyWhenFinalizing) {
  TempFilesDb db;
  struct Step {
    const char* name;
    uint32_t index;
    std::string data;
    bool finalize;
    // The size in the reply and the size in the row are listed apart because they differ: a write
    // that doesn't finalize answers 0 even when an earlier finalize left a size in the row.
    uint64_t answered_size;
    const char* stored_size;
  };
  // The steps build on one another under a single id, so their order matters. The first finalize
  // adds 3 + 5 + 0 = 8. Rewriting chunk 0 with 8 bytes leaves the stored 8 alone, and the next
  // finalize adds 8 + 5 + 0 = 13.
  const Step steps[] = {
      {"first chunk creates the row", 0, "abc", false, 0, "0"},
      {"out of order index accepted", 5, "fghij", false, 0, "0"},
      {"finalize sums every row", 6, "", true, 8, "8"},
      {"rewrite does not change the size", 0, "abcdefgh", false, 0, "8"},
      {"next finalize picks it up", 6, "", true, 13, "13"},
  };
  for (const auto& s : steps) {
    auto meta = write_file_asset_chunk(db.location, fields("chunked"), s.index, bytes_of(s.data), s.finalize);
    ASSERT_TRUE(meta) << s.name << ": " << meta.error();
    EXPECT_EQ(meta->byte_size, s.answered_size) << s.name;
    EXPECT_EQ(meta->asset_type, "recording") << s.name;
    EXPECT_EQ(meta->storage_uri, "tavorin-files://recording/chunked") << s.name;
    EXPECT_EQ(stored(db, "byte_size", "chunked"), s.stored_size) << s.name;
  }
  // Three chunks are reported because rows 0, 5 and 6 exist; the count isn't the highest index
  // plus one. The data are the character codes of "fghij".
  auto chunk = read_file_asset_chunk(db.location, "chunked", 5);
  ASSERT_TRUE(chunk);
  EXPECT_EQ(dump_json(to_json(*chunk)),
            R"({"assetId":"chunked","chunkIndex":5,"data":[102,103,104,105,106],"totalChunks":3})");
  // The finalizing write had no data but still left a row, so index 6 reads as empty while index
  // 1, never written, is an error.
  auto empty = read_file_asset_chunk(db.location, "chunked", 6);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->data.empty());
  EXPECT_EQ(read_file_asset_chunk(db.location, "chunked", 1).error(),
            "Could not read file chunk: Query returned no rows");
}

TEST(BlobStore, DeletesRemoveContentAndCountAssetRowsOnly) {
  TempFilesDb db;
  ASSERT_TRUE(save_document_blob(db.location, fields("a-doc", "p1"), bytes_of("x")));
  for (uint32_t i = 0; i < 3; ++i)
    ASSERT_TRUE(write_file_asset_chunk(db.location, fields("a-rec", "p1"), i, bytes_of("y"), i == 2));
  ASSERT_TRUE(save_document_blob(db.location, fields("other", "p2"), bytes_of("z")));

  // The project owns one document and one recording of three chunks. The answer is 2, the asset
  // rows, even though the chunk and blob rows go with them.
  auto deleted = delete_file_assets_for_project(db.location, "p1");
  ASSERT_TRUE(deleted) << deleted.error();
  EXPECT_EQ(*deleted, 2u);
  EXPECT_TRUE(test::chunk_rows(db.location, "a-rec").empty());
  EXPECT_EQ(test::query_text(db.location, "SELECT COUNT(*) FROM document_blobs"), "1");
  EXPECT_EQ(*delete_file_assets_for_project(db.location, "p1"), 0u);

  // Deleting a single asset must take its blob row along, or the first count below would stay at
  // 1.
  ASSERT_TRUE(delete_file_asset_record(db.location, "other"));
  EXPECT_EQ(test::query_text(db.location, "SELECT COUNT(*) FROM document_blobs"), "0");
  EXPECT_EQ(test::query_text(db.location, "SELECT COUNT(*) FROM file_assets"), "0");
}

TEST(BlobStore, UriKeepsTheIdUnescaped) {
  TempFilesDb db;
  auto meta = save_document_blob(db.location, fields("folder/sub/doc"), bytes_of("x"));
  ASSERT_TRUE(meta);
  EXPECT_EQ(meta->storage_uri, "tavorin-files://document/folder/sub/doc");
}

// A failing blob insert used to leave the new hash and size on the row while the
// old bytes stayed stored.
TEST(BlobStore, FailedBlobWriteLeavesTheEarlierDocumentIntact) {
  TempFilesDb db;
  ASSERT_TRUE(save_document_blob(db.location, fields("doc"), bytes_of("original")));
  std::string hash = stored(db, "sha256", "doc");
  // Triggers live in the database file, so they also act on the connection that the save opens for
  // itself. Covering both UPDATE and INSERT makes the blob write fail whichever statement the save
  // ends up using, and the text given to RAISE becomes the cause in the error.
  test::exec_sql(db.location,
                 "CREATE TRIGGER refuse_blob BEFORE UPDATE ON document_blobs BEGIN SELECT RAISE(ABORT, 'x'); END;"
                 "CREATE TRIGGER refuse_new_blob BEFORE INSERT ON document_blobs BEGIN SELECT RAISE(ABORT, 'x'); END;");
  auto failed = save_document_blob(db.location, fields("doc"), bytes_of("replacement"));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "Could not save document blob: x");
  EXPECT_EQ(stored(db, "sha256", "doc"), hash);
  // "original" has 8 bytes and "replacement" 11, so the size alone would reveal a half-applied
  // save.
  EXPECT_EQ(stored(db, "byte_size", "doc"), "8");
  EXPECT_EQ(*read_document_blob(db.location, "doc"), bytes_of("original"));

  // With no earlier document to fall back on, a failed save must leave no asset row either.
  auto fresh = save_document_blob(db.location, fields("new-doc"), bytes_of("y"));
  ASSERT_FALSE(fresh);
  EXPECT_EQ(stored(db, "id", "new-doc"), "");
}

TEST(BlobStore, FailedFinalizeKeepsTheStoredSize) {
  TempFilesDb db;
  ASSERT_TRUE(write_file_asset_chunk(db.location, fields("rec"), 0, bytes_of("abcd"), true));
  // The first finalize stored 4, which the trigger lets through. The second would store 4 + 4 = 8
  // and is refused. Chunk 1 belongs to the same transaction and must vanish with it, which leaves
  // one chunk row.
  test::exec_sql(db.location,
                 "CREATE TRIGGER refuse_size BEFORE UPDATE OF byte_size ON file_assets "
                 "WHEN NEW.byte_size > 4 BEGIN SELECT RAISE(ABORT, 'no'); END;");
  auto failed = write_file_asset_chunk(db.location, fields("rec"), 1, bytes_of("efgh"), true);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "Could not upsert file asset: no");
  EXPECT_EQ(stored(db, "byte_size", "rec"), "4");
  EXPECT_EQ(test::chunk_rows(db.location, "rec").size(), 1u);
}

TEST(BlobStore, ConcurrentWritersOfOneIdEndConsistent) {
  TempFilesDb db;
  // ASSERT_TRUE returns from the function it stands in, so a failed save ends only that writer,
  // and the lambda must return void. The two size ranges, 100'000 to 100'019 and 3'000 to 3'019,
  // never overlap, so a size left over from the other writer would be noticed.
  auto writer = [&](char fill, size_t size) {
    for (int round = 0; round < 20; ++round) {
      std::vector<uint8_t> data(size + round, static_cast<uint8_t>(fill));
      auto saved = save_document_blob(db.location, fields("contended"), data);
      ASSERT_TRUE(saved) << saved.error();
    }
  };
  std::thread a(writer, 'a', 100'000);
  std::thread b(writer, 'b', 3'000);
  a.join();
  b.join();
  // Which writer comes last is left open. The test asks only that hash, size and bytes come from
  // the same save.
  auto bytes = read_document_blob(db.location, "contended");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(stored(db, "sha256", "contended"), sha256_hex(*bytes));
  EXPECT_EQ(stored(db, "byte_size", "contended"), std::to_string(bytes->size()));
}

TEST(BlobStore, DataOverTheDatabaseLimitIsAnErrorSentence) {
  TempFilesDb db;
  auto connection = open_files_database(db.location);
  ASSERT_TRUE(connection);
  // Reserved address space only: the size is refused before a byte is read.
  size_t size = static_cast<size_t>(connection->max_value_length()) + 1;
  // A read-only, unreserved mapping yields a span of the needed length without filling memory, as
  // a vector of that size would. The span doesn't own the region, so the unmapping waits until
  // both writes have returned.
  void* region = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(region, MAP_FAILED);
  std::span<const uint8_t> huge(static_cast<const uint8_t*>(region), size);
  EXPECT_EQ(save_document_blob(db.location, fields("huge"), huge).error(),
            "Could not save document blob: string or blob too big");
  EXPECT_EQ(write_file_asset_chunk(db.location, fields("huge"), 0, huge, true).error(),
            "Could not write file chunk: string or blob too big");
  // Neither refused write may leave an asset row behind, even though the error concerns only the
  // content.
  EXPECT_EQ(stored(db, "id", "huge"), "");
  ::munmap(region, size);
}

}  // namespace
}  // namespace tavorin::files
