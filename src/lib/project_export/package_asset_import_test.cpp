/*
 * Tests the package reader directly and the import command through the app's dispatcher, on real
 * folders and a files database. The command tests set the test host's next pick and read that
 * folder first, because an import from a folder not yet chosen is refused. What was stored is then
 * read back from the database, and after a failure the ids of the call are looked up to show that
 * they are absent.
 */
#include "lib/project_export/package_asset_import.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "files/blob_store.h"
#include "files/files_test_support.h"
#include "files/recording_store.h"
#include "lib/project_export/project_export_commands.h"
#include "testing/cpp/temp_dir.h"
#include "testing/cpp/test_app.h"

namespace tavorin::lib {
namespace {

namespace fs = std::filesystem;
using tavorin::testing::invoke;
using tavorin::testing::TempDir;
using tavorin::testing::TestApp;

// The stream is a temporary, closed at the end of its statement, so the bytes are in the file when
// the helper returns.
void write_file(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty text, so the caller's comparison fails and shows
// it.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Name and type are the same for all kinds. That does no harm to recordings, for which the import
// uses just the path and the id.
Json package_file(const std::string& path, const std::string& kind, const std::string& id) {
  return Json{{"path", path}, {"kind", kind}, {"assetId", id}, {"name", "Plan.pdf"}, {"mimeType", "application/pdf"}};
}

Json import_args(const fs::path& folder, Json files) {
  return Json{{"folderPath", folder.string()}, {"projectId", "proj"}, {"files", std::move(files)}};
}

Json import_args(const fs::path& folder, const std::string& path, const std::string& kind, const std::string& id) {
  return import_args(folder, Json::array({package_file(path, kind, id)}));
}

TEST(PackageFiles, ReadOnlyRegularFilesReachedWithoutLinks) {
  TempDir folder;
  TempDir outside;
  const auto& root = folder.path();
  write_file(root / "knowledge" / "files" / "doc-Plan.pdf", "%PDF bytes");
  write_file(outside.path() / "secret", "private");
  // The target exists and is readable, so the refusal comes from the link and not from a missing
  // file.
  fs::create_symlink(outside.path() / "secret", root / "knowledge" / "files" / "linked.pdf");
  // On Linux a linked folder opened with O_DIRECTORY and O_NOFOLLOW fails with ENOTDIR, hence "Not
  // a directory" below, while a link in the last place fails with ELOOP.
  fs::create_directory_symlink(outside.path(), root / "knowledge" / "elsewhere");
  // No one writes to this pipe, so a blocking open for reading would hang the test.
  ASSERT_EQ(::mkfifo((root / "knowledge" / "files" / "pipe").c_str(), 0600), 0);
  // A folder opens for reading without an error; it is the type check after the open that refuses
  // it.
  fs::create_directories(root / "knowledge" / "files" / "folder");

  EXPECT_EQ(*read_package_file(root, "knowledge/files/doc-Plan.pdf"), "%PDF bytes");
  // Backslashes and dot parts are normalised before the walk, so this spelling reaches the same
  // file.
  EXPECT_EQ(*read_package_file(root, "./knowledge\\files/./doc-Plan.pdf"), "%PDF bytes");
  struct Refused {
    const char* path;
    std::string error;
  };
  // The last two fail in the path check, before any open, so their sentences lack the "Could not
  // read export file" start.
  const Refused refused[] = {
      {"knowledge/files/linked.pdf", "Could not read export file knowledge/files/linked.pdf: not a regular file"},
      {"knowledge/elsewhere/secret", "Could not read export file knowledge/elsewhere/secret: Not a directory"},
      {"knowledge/files/pipe", "Could not read export file knowledge/files/pipe: not a regular file"},
      {"knowledge/files/folder", "Could not read export file knowledge/files/folder: not a regular file"},
      {"knowledge/files/absent.pdf",
       "Could not read export file knowledge/files/absent.pdf: No such file or directory"},
      {"../secret", "Export file path is not relative: ../secret"},
      {"/etc/passwd", "Export file path is not relative: /etc/passwd"},
  };
  for (const auto& [path, error] : refused) EXPECT_EQ(read_package_file(root, path).error(), error) << path;
}

// A round trip: bytes are put into storage, exported to a folder and imported from it. The import
// uses new ids, so reading them back cannot find the originals, which are still stored.
TEST(PackageFiles, ExportCopiesStoredBytesAndImportStoresThemBackUnderNewIds) {
  files::test::HeldTestStorage storage;
  std::string pdf = "%PDF-1.4 stored bytes";
  files::AssetFields fields{"doc-1", "proj", "doc-1", "Plan.pdf", "application/pdf"};
  ASSERT_TRUE(files::save_document_blob(
      storage.location(), fields, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(pdf.data()), pdf.size())));
  // At 16,000 samples a second, 1,600 samples last 100 ms, the duration expected after the import.
  // At two bytes each they take 3,200 bytes, which follow a WAV header of 44 bytes in the exported
  // file.
  std::vector<int16_t> samples(1600, 1234);
  ASSERT_TRUE(files::store_recording_samples(storage.location(), "proj", "meeting-1", samples, 16000));

  TestApp t;
  TempDir dest;
  t.host.next_pick = dest.path();
  // For the two asset encodings the content is the id of a stored file, and the export writes that
  // file's bytes.
  Json files = Json::array(
      {Json{{"path", "manifest.json"}, {"content", "{}"}, {"encoding", "utf8"}},
       Json{{"path", "knowledge/files/doc-1-Plan.pdf"}, {"content", "doc-1"}, {"encoding", "document-asset"}},
       Json{
           {"path", "knowledge/recordings/meeting-1.wav"}, {"content", "meeting-1"}, {"encoding", "recording-asset"}}});
  auto written = invoke(t.app, "write_project_export", {{"folderName", "P"}, {"files", files}});
  ASSERT_TRUE(written->ok) << written->body;
  // The reply names the folder that was written; the imports below read from it.
  fs::path folder = Json::parse(written->body)["destinationPath"].get<std::string>();
  EXPECT_EQ(read_file(folder / "knowledge/files/doc-1-Plan.pdf"), pdf);
  EXPECT_EQ(read_file(folder / "knowledge/recordings/meeting-1.wav").size(), 44u + 3200u);

  auto unknown = invoke(
      t.app, "write_project_export",
      {{"folderName", "P"},
       {"files", Json::array({Json{
                     {"path", "knowledge/files/x.pdf"}, {"content", "doc-none"}, {"encoding", "document-asset"}}})}});
  EXPECT_EQ(unknown->body,
            "Could not read stored bytes for export file knowledge/files/x.pdf: Could not read document blob: Query "
            "returned no rows");

  // Nothing is stored from a folder before the user chose it for import.
  auto unchosen = invoke(t.app, "import_project_package_files",
                         import_args(folder, "knowledge/files/doc-1-Plan.pdf", "document", "doc-2"));
  EXPECT_EQ(unchosen->body, "Export folder was not chosen for import: " + folder.string());

  // Reading the folder through the picker makes it a chosen one, so the import that was just
  // refused now passes.
  t.host.next_pick = folder;
  auto read = invoke(t.app, "read_project_export_folder");
  ASSERT_TRUE(read->ok) << read->body;
  // Joining an empty name adds a trailing slash, which shows that the folder is still recognised
  // when spelled that way.
  auto stored = invoke(t.app, "import_project_package_files",
                       import_args(folder / "", "knowledge/files/doc-1-Plan.pdf", "document", "doc-2"));
  ASSERT_TRUE(stored->ok) << stored->body;
  EXPECT_EQ(Json::parse(stored->body), Json::array({"tavorin-files://document/doc-2"}));
  auto bytes = files::read_document_blob(storage.location(), "doc-2");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), pdf);
  EXPECT_EQ(files::read_file_asset_meta(storage.location(), "doc-2")->project_id, "proj");

  auto recording = invoke(t.app, "import_project_package_files",
                          import_args(folder, "knowledge/recordings/meeting-1.wav", "recording", "meeting-2"));
  ASSERT_TRUE(recording->ok) << recording->body;
  EXPECT_EQ(Json::parse(recording->body), Json::array({"tavorin-files://recording/meeting-2"}));
  EXPECT_EQ(files::read_recording_asset_meta(storage.location(), "meeting-2")->duration_ms, 100u);

  struct Refused {
    Json args;
    std::string error;
  };
  // The kind and the id are refused before the database is opened, the path when the document is
  // about to be read. The manifest is a regular file that reads well and fails only as a WAV.
  const Refused refused[] = {
      {import_args(folder, "knowledge/files/doc-1-Plan.pdf", "script", "doc-3"), "Unknown package file kind: script"},
      {import_args(folder, "../x", "document", "doc-3"), "Export file path is not relative: ../x"},
      {import_args(folder, "knowledge/files/doc-1-Plan.pdf", "document", std::string("doc\n3")),
       "Asset ids must not contain NUL or control characters."},
      {import_args(folder, "manifest.json", "recording", "meeting-3"), "Could not read recording WAV bytes: "},
  };
  for (const auto& [args, error] : refused) {
    auto answer = invoke(t.app, "import_project_package_files", args);
    EXPECT_FALSE(answer->ok);
    // Only the start is compared, because the WAV sentence goes on with a cause.
    EXPECT_EQ(answer->body.substr(0, error.size()), error) << args.dump();
  }
}

// A package's files go in with one call; one that cannot be stored leaves
// none of the call's files behind, whatever was stored before it.
TEST(PackageFiles, AFailedFileLeavesNothingOfTheCallStored) {
  files::test::HeldTestStorage storage;
  TempDir package;
  const auto& root = package.path();
  // This makes 3,145,745 bytes, a size that is no multiple of a round piece length, so streaming
  // has to handle a short last piece.
  std::string big(3 * 1024 * 1024 + 17, '\0');
  // The factor is odd, so the pattern runs through all 256 byte values, NUL included, before it
  // repeats.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 131);
  write_file(root / "manifest.json", "{}");
  write_file(root / "knowledge/files/a-Big.pdf", big);
  write_file(root / "knowledge/files/b-Small.pdf", "small");
  std::vector<int16_t> samples(1600, 99);
  ASSERT_TRUE(files::store_recording_samples(storage.location(), "proj", "meeting-src", samples, 16000));
  // The WAV file comes from the store itself: samples are saved under one id and read back as file
  // bytes.
  write_file(root / "knowledge/recordings/m.wav", [&] {
    auto wav = files::read_recording_wav_bytes(storage.location(), "meeting-src");
    return std::string(wav->begin(), wav->end());
  }());
  // The link's target does not matter, as the open stops at the link whether the target exists or
  // not.
  fs::create_symlink("/etc/hostname", root / "knowledge/files/c-Linked.pdf");

  TestApp t;
  t.host.next_pick = root;
  ASSERT_TRUE(invoke(t.app, "read_project_export_folder")->ok);
  // The recording stands between two documents to show that the URIs follow the list and not the
  // order of storing.
  auto stored =
      invoke(t.app, "import_project_package_files",
             import_args(root, Json::array({package_file("knowledge/files/a-Big.pdf", "document", "doc-a"),
                                            package_file("knowledge/recordings/m.wav", "recording", "meet-m"),
                                            package_file("knowledge/files/b-Small.pdf", "document", "doc-b")})));
  ASSERT_TRUE(stored->ok) << stored->body;
  EXPECT_EQ(Json::parse(stored->body),
            Json::array({"tavorin-files://document/doc-a", "tavorin-files://recording/meet-m",
                         "tavorin-files://document/doc-b"}));
  auto bytes = files::read_document_blob(storage.location(), "doc-a");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), big);
  auto meta = files::read_file_asset_meta(storage.location(), "doc-a");
  EXPECT_EQ(meta->byte_size, big.size());
  EXPECT_EQ(meta->name, "Plan.pdf");
  EXPECT_EQ(files::read_recording_asset_meta(storage.location(), "meet-m")->duration_ms, 100u);
  {
    // The stored hash must equal one taken over the whole text at once, which would not hold if a
    // streamed piece were skipped or hashed out of order.
    tavorin::testing::TestDb db(storage.location().path);
    EXPECT_EQ(db.scalar("SELECT sha256 FROM file_assets WHERE id = 'doc-a'"),
              files::sha256_hex(std::span(reinterpret_cast<const uint8_t*>(big.data()), big.size())));
  }

  // The link comes last: the documents and the recording before it are gone again.
  const std::pair<Json, std::string> failing[] = {
      {Json::array({package_file("knowledge/files/a-Big.pdf", "document", "doc-x"),
                    package_file("knowledge/files/c-Linked.pdf", "document", "doc-y")}),
       "Could not read export file knowledge/files/c-Linked.pdf: not a regular file"},
      {Json::array({package_file("knowledge/files/a-Big.pdf", "document", "doc-x"),
                    package_file("knowledge/recordings/m.wav", "recording", "meet-x"),
                    package_file("manifest.json", "recording", "meet-y")}),
       "Could not read recording WAV bytes: "},
  };
  // The first list fails while the document transaction is still open. The second fails after
  // doc-x is committed and meet-x is stored, so there both have to be deleted again.
  for (const auto& [list, error] : failing) {
    auto answer = invoke(t.app, "import_project_package_files", import_args(root, list));
    EXPECT_FALSE(answer->ok);
    EXPECT_EQ(answer->body.substr(0, error.size()), error);
    // All four ids are looked up for both lists, including those a list does not name.
    for (const char* id : {"doc-x", "doc-y", "meet-x", "meet-y"})
      EXPECT_FALSE(files::read_file_asset_meta(storage.location(), id)) << id;
  }
  // The undo reaches only the failed call's own files; those of the earlier import stay.
  EXPECT_TRUE(files::read_file_asset_meta(storage.location(), "doc-b"));
}

}  // namespace
}  // namespace tavorin::lib
