/*
 * Tests project export from its string helpers up to the registered commands. Folder names,
 * relative paths and base64 are checked on plain strings, then write_export_files and
 * read_export_files run against real temporary directories, and the last tests go through invoke
 * with a TestApp whose host.next_pick stands for the user's choice in a folder picker. Writing
 * turns a display name into an unused folder and stores the files there in list order; reading
 * walks such a folder and answers its files with their encodings. Error sentences are mostly
 * compared as whole strings, so a change of wording breaks these tests.
 */
#include "lib/project_export/project_export_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

#include "common/base64.h"
#include "testing/cpp/temp_dir.h"
#include "testing/cpp/test_app.h"

namespace tavorin::lib {
namespace {

namespace fs = std::filesystem;
using tavorin::testing::invoke;
using tavorin::testing::TempDir;
using tavorin::testing::TestApp;

// The stream is a temporary, so it is closed at the end of the statement and the code under test
// sees the full content. Binary mode and the string_view keep NUL bytes, which the UTF-16 fixture
// needs.
void write_file(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string, so a match with non-empty text also
// proves that the file exists.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Builds the JSON shape that write_project_export takes and that read_export_files answers for
// text files.
Json file_entry(const std::string& path, const std::string& content, const std::string& encoding = "utf8") {
  return Json{{"path", path}, {"content", content}, {"encoding", encoding}};
}

TEST(ExportFolderName, IsSanitised) {
  // A run of whitespace becomes one dash, while other replaced characters give one dash apiece: in
  // "Q3 Plan: Final!" the colon and the space make two, and the one from "!" is trimmed off the
  // end. The two-byte "ï" also gives one dash, not two. A name with nothing left falls back to
  // "tavorin-export". In the last row the leading "-." goes before the cut to 96 characters;
  // cutting first would leave 94 letters.
  const std::pair<std::string, std::string> cases[] = {
      {"///", "tavorin-export"},
      {"Q3 Plan: Final!", "Q3-Plan--Final"},
      {"Ünïcode Name", "n-code-Name"},
      {"  spaced   out  ", "spaced-out"},
      {"..", "tavorin-export"},
      {"", "tavorin-export"},
      {"tab\there", "tab-here"},
      {std::string(200, 'a'), std::string(96, 'a')},
      {"-." + std::string(100, 'b') + "-", std::string(96, 'b')},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(sanitize_export_folder_name(input), expected) << input;
}

TEST(ExportRelativePath, KeepsPlainRelativePathsOnly) {
  // Accepted paths come back normalised: "." components and doubled slashes drop out, and a
  // backslash counts as a separator.
  const std::pair<std::string, std::string> accepted[] = {
      {"./a/./b.txt", "a/b.txt"},
      {"manifest.json", "manifest.json"},
      {"a\\b.txt", "a/b.txt"},
      {"a//b", "a/b"},
      {"knowledge/files/x.pdf", "knowledge/files/x.pdf"},
  };
  for (const auto& [input, expected] : accepted) {
    auto checked = normalize_export_relative_path(input);
    // A path refused by mistake puts its error sentence into the comparison, so the test output
    // shows the reason.
    EXPECT_EQ(checked ? *checked : checked.error(), expected) << input;
  }
  // "a/../b" is refused although it would stay inside the folder, because ".." is not resolved.
  // "c:x" counts as a drive path even without a slash. The last entry passes its length, since the
  // NUL would otherwise end the literal after "a".
  const std::string refused[] = {
      "../x", "/etc/x", "C:\\x", "c:x", "a\\..\\..\\x", "\\\\server\\share\\x", "a/../b", std::string("a\0b", 3)};
  for (const auto& input : refused)
    EXPECT_EQ(normalize_export_relative_path(input).error(), kPathNotRelative + input) << input;
  // A path that reduces to no component at all gets a sentence of its own, without the input in
  // it.
  for (const std::string input : {".", "", "./"})
    EXPECT_EQ(normalize_export_relative_path(input).error(), kPathEmpty) << input;
}

TEST(Base64, RoundTripsAndRefusesDamagedText) {
  // Lengths 0 to 3 cover the padding forms: one byte encodes with two "=", two bytes with one,
  // three bytes with none.
  for (std::string bytes :
       {std::string(), std::string("a"), std::string("ab"), std::string("abc"), std::string("\0\xff\x10", 3)}) {
    auto decoded = base64_decode(base64_encode(bytes));
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(*decoded, bytes);
  }
  EXPECT_EQ(base64_encode("hello"), "aGVsbG8=");
  // In order: missing padding, a space inside, too much padding, padding in the middle, and unused
  // bits that are not zero. In the last, "9" has the value 61 (binary 111101) and its low two bits
  // belong to no byte; the correct "8" is 60 and leaves them zero.
  for (const char* bad : {"aGVsbG8", "aGVs bG8=", "aGVsbG8==", "a=Vs", "aGVsbG9="})
    EXPECT_FALSE(base64_decode(bad)) << bad;
}

TEST(WriteProjectExport, WritesFilesIntoAFreshlyNamedFolder) {
  TempDir dest;
  // The "." components and the backslash are there to show that writtenFiles lists normalised
  // paths, not the ones passed in. "JVBERg==" decodes to the four bytes "%PDF".
  std::vector<ProjectExportFile> files = {{"manifest.json", "{}", "utf8"},
                                          {"./knowledge/./files/doc.pdf", "JVBERg==", "base64"},
                                          {"notes\\n1.md", "# hi", "utf8"}};
  auto first = write_export_files(dest.path(), "Q3 Plan: Final!", files);
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ((*first)["destinationPath"], (dest.path() / "Q3-Plan--Final").string());
  EXPECT_EQ((*first)["writtenFiles"], Json({"manifest.json", "knowledge/files/doc.pdf", "notes/n1.md"}));
  EXPECT_EQ(read_file(dest.path() / "Q3-Plan--Final" / "knowledge" / "files" / "doc.pdf"), "%PDF");
  EXPECT_EQ(read_file(dest.path() / "Q3-Plan--Final" / "notes" / "n1.md"), "# hi");

  // The same name a second time moves on to "-2", so an earlier export is neither merged into nor
  // replaced.
  auto second = write_export_files(dest.path(), "Q3 Plan: Final!", files);
  ASSERT_TRUE(second) << second.error();
  EXPECT_EQ((*second)["destinationPath"], (dest.path() / "Q3-Plan--Final-2").string());
}

TEST(WriteProjectExport, ANameTakenByALinkMovesOnAndIsNotWrittenThrough) {
  TempDir dest;
  TempDir elsewhere;
  // "plan" leads to a real folder and "plan-2" to nothing. An existence check that follows links
  // would report "plan-2" as free, so the link itself has to count as taking the name, and the
  // export lands in "plan-3".
  fs::create_directory_symlink(elsewhere.path(), dest.path() / "plan");
  fs::create_symlink(dest.path() / "nowhere", dest.path() / "plan-2");
  auto written = write_export_files(dest.path(), "plan", {{"a.txt", "x", "utf8"}});
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ((*written)["destinationPath"], (dest.path() / "plan-3").string());
  // Had the export gone through the "plan" link, a.txt would be in here.
  EXPECT_TRUE(fs::is_empty(elsewhere.path()));
}

TEST(WriteProjectExport, AllNumberedNamesTakenFallsBackToAUuid) {
  TempDir dest;
  fs::create_directory(dest.path() / "n");
  // Fills the numbered range: the bare name is the first candidate, so the suffixes start at 2.
  for (int i = 2; i <= 999; ++i) fs::create_directory(dest.path() / ("n-" + std::to_string(i)));
  // An empty file list is accepted and still gets a destination folder.
  auto written = write_export_files(dest.path(), "n", {});
  ASSERT_TRUE(written) << written.error();
  std::string name = fs::path((*written)["destinationPath"].get<std::string>()).filename().string();
  // "n-" is followed by the 36 characters of a UUID. Its index 14, after eight digits, a dash,
  // four digits and a dash, holds the version digit, which is 4 for a random UUID.
  ASSERT_EQ(name.size(), 2u + 36u) << name;
  EXPECT_EQ(name.substr(0, 2), "n-");
  EXPECT_EQ(name[2 + 14], '4');
}

TEST(WriteProjectExport, FailuresStopAtTheFileWithItsSentence) {
  TempDir dest;
  // The name is also used as the folder name, so the cases do not share a folder: "climbing path"
  // is written to "climbing-path".
  struct Case {
    const char* name;
    ProjectExportFile file;
    std::string error;
  };
  // The sentences quote the path as the caller gave it, "./b.bin" and not "b.bin". Encoding names
  // match exactly, so "UTF8" is unknown. "@" is ASCII 64, which explains the symbol number in the
  // base64 case.
  const Case cases[] = {
      {"climbing path", {"../x", "", "utf8"}, "Export file path is not relative: ../x"},
      {"absolute path", {"/etc/x", "", "utf8"}, "Export file path is not relative: /etc/x"},
      {"drive letter", {"C:\\x", "", "utf8"}, "Export file path is not relative: C:\\x"},
      {"single dot", {".", "", "utf8"}, "Export file path cannot be empty."},
      {"capital encoding", {"a.txt", "x", "UTF8"}, "Unsupported export file encoding: UTF8"},
      {"bad base64",
       {"./b.bin", "@@@@", "base64"},
       "Could not decode export file ./b.bin: Invalid symbol 64, offset 0."},
      // The export reader had a base64 decoder of its own that dropped the length
      // from this sentence; the sync envelope answered it in full.
      {"base64 of an impossible length",
       {"./c.bin", "QUJDR", "base64"},
       "Could not decode export file ./c.bin: Invalid input length: 5"},
  };
  for (const auto& c : cases) {
    // first.txt comes before the bad entry and must survive it: files are written in order, and a
    // failure does not roll back those already complete.
    auto written = write_export_files(dest.path(), c.name, {{"first.txt", "1", "utf8"}, c.file});
    ASSERT_FALSE(written) << c.name;
    EXPECT_EQ(written.error(), c.error) << c.name;
    EXPECT_EQ(read_file(dest.path() / sanitize_export_folder_name(c.name) / "first.txt"), "1") << c.name;
  }
  // "a" is a regular file by the time "a/b" needs a directory of that name.
  auto under_file = write_export_files(dest.path(), "clash", {{"a", "1", "utf8"}, {"a/b", "2", "utf8"}});
  EXPECT_EQ(under_file.error(), "Could not create export directory: Not a directory");
}

// A file is complete under its name or not there at all: a write that fails
// leaves neither a half file nor its temporary behind.
TEST(WriteProjectExport, AFailedWriteLeavesNoPartialFile) {
  TempDir dest;
  // The first two entries share a path, so the second replaces the first. The third names the
  // directory they created, which a file cannot replace, and this forces the failure.
  auto written = write_export_files(dest.path(), "report",
                                    {{"portfolio/report.md", "# new", "utf8"},
                                     {"portfolio/report.md", "# newer", "utf8"},
                                     {"portfolio", "not a folder", "utf8"}});
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), "Could not write export file portfolio: Is a directory");
  std::vector<std::string> names;
  // The walk lists everything below the folder, so a leftover temporary would appear as an extra
  // name. The names are sorted because directory order is unspecified.
  for (const auto& entry : fs::recursive_directory_iterator(dest.path() / "report"))
    names.push_back(fs::relative(entry.path(), dest.path() / "report").string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"portfolio", "portfolio/report.md"}));
  EXPECT_EQ(read_file(dest.path() / "report" / "portfolio" / "report.md"), "# newer");
}

TEST(ReadProjectExportFolder, ClassifiesEncodingsAndSkipsLinks) {
  TempDir folder;
  TempDir outside;
  const auto& root = folder.path();
  write_file(root / "manifest.json", R"({"schemaVersion":2})");
  write_file(root / "knowledge" / "files" / "note.txt", "plain text");
  // The extension decides here, in upper case too: the content is plain text and is still answered
  // as base64.
  write_file(root / "reports" / "report.PDF", "not really a pdf");
  // These four bytes are valid UTF-8, so being decodable is not enough to count as text; the NULs
  // send the file as base64.
  write_file(root / "utf16.txt", std::string("h\0i\0", 4));
  write_file(root / "text" / "ünïcode.md", "ünïcode");
  write_file(outside.path() / "secret", "do not read");
  // The four links cover a file, a folder, a missing target and the root itself. Following the
  // last one would lead the walk back to its start.
  fs::create_symlink(outside.path() / "secret", root / "link-to-file");
  fs::create_directory_symlink(outside.path(), root / "link-to-folder");
  fs::create_symlink(root / "missing", root / "dangling");
  fs::create_directory_symlink(root, root / "text" / "loop");

  auto read = read_export_files(root);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ((*read)["folderPath"], root.string());
  std::map<std::string, Json> by_path;
  // Keyed by path, because the order of the answered files is not part of the check.
  for (const auto& file : (*read)["files"]) by_path[file["path"]] = file;
  ASSERT_EQ(by_path.size(), 5u) << (*read)["files"].dump();
  EXPECT_EQ(by_path["manifest.json"], file_entry("manifest.json", R"({"schemaVersion":2})"));
  // Byte files are answered by path and size; their bytes are stored by the import.
  EXPECT_EQ(by_path["knowledge/files/note.txt"],
            (Json{{"path", "knowledge/files/note.txt"}, {"encoding", "file"}, {"size", 10}}));
  EXPECT_EQ(by_path["reports/report.PDF"]["encoding"], "base64");
  EXPECT_EQ(by_path["utf16.txt"]["encoding"], "base64");
  EXPECT_EQ(by_path["text/ünïcode.md"], file_entry("text/ünïcode.md", "ünïcode"));
  // Skipped links are reported under their own relative path, not that of their target.
  std::set<std::string> skipped((*read)["skippedEntries"].begin(), (*read)["skippedEntries"].end());
  EXPECT_EQ(skipped, (std::set<std::string>{"link-to-file", "link-to-folder", "dangling", "text/loop"}));
}

TEST(ReadProjectExportFolder, RefusesFoldersWithoutManifestAndUndecodableText) {
  // The folder is tried empty first, then with a manifest.json that is a link: even a link to a
  // good manifest does not make the folder an export.
  TempDir folder;
  EXPECT_EQ(read_export_files(folder.path()).error(), kNotAnExport);
  TempDir elsewhere;
  write_file(elsewhere.path() / "manifest.json", "{}");
  fs::create_symlink(elsewhere.path() / "manifest.json", folder.path() / "manifest.json");
  EXPECT_EQ(read_export_files(folder.path()).error(), kNotAnExport);

  TempDir cp1252;
  write_file(cp1252.path() / "manifest.json", "{}");
  // 0xE9 opens a three-byte sequence in UTF-8, and the space after it cannot continue one, so
  // decoding stops at index 3, right after "caf". One such file fails the whole read; it is
  // neither skipped nor sent as base64.
  write_file(cp1252.path() / "cp1252.txt", "caf\xe9 au lait");
  EXPECT_EQ(read_export_files(cp1252.path()).error(), "Could not decode export file " +
                                                          (cp1252.path() / "cp1252.txt").string() +
                                                          ": invalid utf-8 sequence of 1 bytes from index 3");
}

TEST(ExportFolderCommands, PickersAnswerNullOnCancelAndRoundTrip) {
  TestApp t;
  // An empty pick is a cancelled dialog, which is not an error: both commands answer JSON null.
  t.host.next_pick.reset();
  Json files = Json::array({file_entry("manifest.json", "{}"), file_entry("data/bytes.bin", "AAEC", "base64")});
  EXPECT_EQ(invoke(t.app, "write_project_export", {{"folderName", "x"}, {"files", files}})->body, "null");
  EXPECT_EQ(invoke(t.app, "read_project_export_folder")->body, "null");

  TempDir dest;
  t.host.next_pick = dest.path();
  auto written = invoke(t.app, "write_project_export", {{"folderName", "Round Trip"}, {"files", files}});
  ASSERT_TRUE(written->ok) << written->body;
  auto destination = Json::parse(written->body)["destinationPath"].get<std::string>();

  // The answered path becomes the next pick, so the reader opens exactly the folder the writer
  // made.
  t.host.next_pick = destination;
  auto read = invoke(t.app, "read_project_export_folder");
  ASSERT_TRUE(read->ok) << read->body;
  auto answer = Json::parse(read->body);
  EXPECT_EQ(answer["folderPath"], destination);
  EXPECT_EQ(answer["files"].size(), 2u);

  // The command has no default encoding, unlike the file_entry helper, so an entry without one is
  // refused by name.
  auto missing_field = invoke(t.app, "write_project_export",
                              {{"folderName", "x"}, {"files", Json::array({Json{{"path", "a"}, {"content", "b"}}})}});
  EXPECT_EQ(missing_field->body, "invalid args `files` for command `write_project_export`: missing field `encoding`");
  auto no_name = invoke(t.app, "write_project_export", {{"files", Json::array()}});
  EXPECT_EQ(no_name->body,
            "invalid args `folderName` for command `write_project_export`: command write_project_export missing "
            "required key folderName");
}

// The page gathers an export while the user picks its destination: a write
// goes only into a folder the destination picker answered.
TEST(ExportFolderCommands, AWriteGoesOnlyIntoAPickedDestination) {
  TestApp t;
  TempDir picked;
  TempDir other;
  Json files = Json::array({file_entry("manifest.json", "{}")});
  t.host.next_pick.reset();
  EXPECT_EQ(invoke(t.app, "pick_project_export_destination")->body, "null");
  t.host.next_pick = picked.path();
  auto destination = invoke(t.app, "pick_project_export_destination");
  ASSERT_TRUE(destination->ok) << destination->body;
  EXPECT_EQ(Json::parse(destination->body), picked.path().string());

  // With the pick cleared, a second dialog could not supply a folder, so this write has to rely on
  // the destination picked above. The added slash shows that the two paths need not be the same
  // text.
  t.host.next_pick.reset();
  auto written = invoke(t.app, "write_project_export",
                        {{"folderName", "P"}, {"files", files}, {"destinationPath", picked.path().string() + "/"}});
  ASSERT_TRUE(written->ok) << written->body;
  EXPECT_EQ(read_file(picked.path() / "P" / "manifest.json"), "{}");

  // The folder exists and could be written to, but no picker answered it, and the refusal comes
  // before anything is created there.
  auto refused = invoke(t.app, "write_project_export",
                        {{"folderName", "P"}, {"files", files}, {"destinationPath", other.path().string()}});
  EXPECT_FALSE(refused->ok);
  EXPECT_EQ(refused->body, "Export destination was not chosen: " + other.path().string());
  EXPECT_TRUE(fs::is_empty(other.path()));
}

// A chooser that failed, or a choice without a local path, used to answer null
// like a cancel, and the user saw nothing happen.
TEST(ExportFolderCommands, APickerThatCannotGiveAFolderAnswersItsSentence) {
  TestApp t;
  // Set once and met by both commands, which put the name of their own dialog in front of the same
  // cause.
  t.host.next_pick_failure = "the chosen folder has no local path: resource:///org/x";
  Json files = Json::array({file_entry("manifest.json", "{}")});
  auto written = invoke(t.app, "write_project_export", {{"folderName", "x"}, {"files", files}});
  EXPECT_FALSE(written->ok);
  EXPECT_EQ(written->body,
            "Could not open export destination picker: the chosen folder has no local path: resource:///org/x");
  auto read = invoke(t.app, "read_project_export_folder");
  EXPECT_FALSE(read->ok);
  EXPECT_EQ(read->body, "Could not open import folder picker: the chosen folder has no local path: resource:///org/x");
}

}  // namespace
}  // namespace tavorin::lib
