// A data package's 100 MB of documents (ten files of 10 MB) moved between the
// files database and a package folder through the real dispatcher: stored
// from the folder by one import call, and written into a new export folder.
// References in the same run: `cp -r` of the same folder, and the same bytes
// put into a files database by SQLite alone in one transaction, with and
// without its flushes to the disk (what an import cannot do without).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/sqlite_vec_extension.h"
#include "db_migrations/migration_runner.h"
#include "files/files_database.h"
#include "storage/storage_paths.h"
#include "testing/cpp/test_app.h"

namespace tavorin::lib {
namespace {

namespace fs = std::filesystem;

constexpr int kDocuments = 10;
// That is 10,485,760 bytes, so the ten documents together hold 104,857,600.
constexpr size_t kDocumentBytes = 10u << 20;

struct PackageBench {
  // The databases, the package and each round's output lie below this folder, so removing it
  // clears them all.
  fs::path root;
  fs::path package;
  // Paths relative to the package folder, with document i at index i.
  std::vector<std::string> names;
};

// Some hundred megabytes: gone with the process.
struct RemovedAtExit {
  fs::path root;
  ~RemovedAtExit() {
    // With an error code the removal reports a failure without throwing, which in a destructor
    // would end the process.
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

std::string bench_root() {
  // mkdtemp replaces the six X in place, so they must end a text that can be written to.
  std::string root = (fs::temp_directory_path() / "tavorin-package-bench-XXXXXX").string();
  if (!::mkdtemp(root.data())) throw std::runtime_error("mkdtemp failed");
  return root;
}

// Storage of its own and a package folder of ten documents of varied bytes.
const PackageBench& package_bench() {
  // Built on the first call and shared by all modes, so the package is written once and outside
  // the timed loops.
  static const PackageBench bench = [] {
    register_sqlite_extensions();
    PackageBench made{bench_root(), {}, {}};
    storage::StoragePaths paths;
    paths.workspace_root = made.root.string();
    paths.workspace_db_path = (made.root / "tavorin.db").string();
    paths.files_db_path = (made.root / "tavorin_files.db").string();
    if (!db_migrations::run_database_migrations(paths.files_db_path, db_migrations::files_migrations()))
      throw std::runtime_error("files migration");
    // Done before any command runs, so that the commands work on this migrated database and not on
    // the user's storage.
    storage::testing_hooks::replace_held_storage_paths(paths);
    made.package = made.root / "package";
    fs::create_directories(made.package / "knowledge" / "files");
    std::ofstream(made.package / "manifest.json") << "{}";
    std::string bytes(kDocumentBytes, '\0');
    // A xorshift generator with a fixed start gives the same bytes on each run. The start must not
    // be zero, because zero would stay zero. The state runs on from one document to the next, so
    // their contents differ.
    uint64_t state = 0x9e3779b97f4a7c15ull;
    for (int i = 0; i < kDocuments; ++i) {
      for (auto& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        byte = static_cast<char>(state);
      }
      std::string name = "knowledge/files/doc-" + std::to_string(i) + "-Document.pdf";
      std::ofstream(made.package / name, std::ios::binary) << bytes;
      made.names.push_back(name);
    }
    return made;
  }();
  // Constructed after bench and so destroyed before it; it keeps its own copy of the path.
  static const RemovedAtExit removed{bench.root};
  return bench;
}

// No reply means that the command is unknown. SkipWithError marks the run as failed but does not
// leave the calling function.
void expect_ok(benchmark::State& state, const std::optional<CommandReply>& reply) {
  if (!reply || !reply->ok) state.SkipWithError(reply ? reply->body.c_str() : "unknown command");
}

// The round is part of the id, so each round adds new documents instead of meeting those of the
// last one: document 7 of round 2 is bench-2-7.
Json import_args(const PackageBench& bench, int round) {
  Json files = Json::array();
  for (int i = 0; i < kDocuments; ++i)
    files.push_back({{"path", bench.names[i]},
                     {"kind", "document"},
                     {"assetId", "bench-" + std::to_string(round) + "-" + std::to_string(i)},
                     {"name", "Document.pdf"},
                     {"mimeType", "application/pdf"}});
  return {{"folderPath", bench.package.string()}, {"projectId", "bench"}, {"files", std::move(files)}};
}

// The same bytes into a fresh files database by SQLite alone: one
// transaction, each file read whole and bound as one value.
void sqlite_alone(benchmark::State& state, const PackageBench& bench, const fs::path& database, bool flush) {
  // Each round starts from an empty database. Removing and migrating it happen inside the timed
  // part and count towards the result.
  fs::remove(database);
  if (!db_migrations::run_database_migrations(database.string(), db_migrations::files_migrations()))
    return state.SkipWithError("files migration");
  sqlite3* db = nullptr;
  sqlite3_open(database.c_str(), &db);
  // Set before BEGIN, because SQLite does not change this setting inside a transaction.
  sqlite3_exec(db, flush ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  for (int i = 0; i < kDocuments; ++i) {
    std::ifstream in(bench.package / bench.names[i], std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string id = "raw-" + std::to_string(i);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO file_assets (id, asset_type, project_id, linked_id, name, mime_type, byte_size, "
                       "created_at, updated_at) VALUES (?1, 'document', 'bench', ?1, 'x', 'x', ?2, '', '')",
                       -1, &stmt, nullptr);
    // The id is bound as ?1, which the statement uses for both id and linked_id.
    sqlite3_bind_text(stmt, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(stmt, 2, static_cast<sqlite3_int64>(bytes.size()));
    sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    sqlite3_prepare_v2(db, "INSERT INTO document_blobs (asset_id, data) VALUES (?1, ?2)", -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    // SQLITE_STATIC lets SQLite read the buffer without copying it, so bytes must stay unchanged
    // until the statement is finalized.
    sqlite3_bind_blob64(stmt, 2, bytes.data(), bytes.size(), SQLITE_STATIC);
    if (sqlite3_step(stmt) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
  }
  if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) state.SkipWithError(sqlite3_errmsg(db));
  sqlite3_close(db);
}

void BM_PackageDocuments100MB(benchmark::State& state) {
  const auto& bench = package_bench();
  testing::TestApp t;
  t.host.next_pick = bench.package;
  // Needed before mode 1 and the preparation of mode 4, as an import from an unchosen folder is
  // refused.
  expect_ok(state, testing::invoke(t.app, "read_project_export_folder"));
  int mode = static_cast<int>(state.range(0));
  int round = 0;
  Json exported = Json::array({Json{{"path", "manifest.json"}, {"content", "{}"}, {"encoding", "utf8"}}});
  // The export needs stored documents, so they are imported here, untimed, as round -1. This gives
  // ids such as bench--1-0, which the export entries spell out again.
  if (mode == 4) {
    expect_ok(state, testing::invoke(t.app, "import_project_package_files", import_args(bench, -1)));
    for (int i = 0; i < kDocuments; ++i)
      exported.push_back(
          {{"path", bench.names[i]}, {"content", "bench--1-" + std::to_string(i)}, {"encoding", "document-asset"}});
  }
  for (auto _ : state) {
    fs::path out = bench.root / ("out-" + std::to_string(round));
    if (mode == 0) {
      // If the target existed, cp would put the copy inside it, so the folder has a new name each
      // round.
      std::string command = "cp -r '" + bench.package.string() + "' '" + out.string() + "'";
      if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
    } else if (mode == 1) {
      expect_ok(state, testing::invoke(t.app, "import_project_package_files", import_args(bench, round)));
    } else if (mode == 2 || mode == 3) {
      sqlite_alone(state, bench, bench.root / "alone.db", mode == 3);
    } else {
      fs::create_directories(out);
      t.host.next_pick = out;
      expect_ok(state, testing::invoke(t.app, "write_project_export", {{"folderName", "Bench"}, {"files", exported}}));
    }
    // Clearing the output is not timed. Modes that write none have nothing to remove here.
    state.PauseTiming();
    fs::remove_all(out);
    ++round;
    state.ResumeTiming();
  }
  // Three rounds come to 314,572,800 bytes; the casts keep the product in 64 bits.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kDocuments * static_cast<int64_t>(kDocumentBytes));
  // Indexed by the mode, so the order must match the branches above and the range registered
  // below.
  const char* labels[] = {"reference: cp -r of the package folder", "import_project_package_files (one call, durable)",
                          "reference: SQLite alone, one transaction, no flush to disk",
                          "reference: SQLite alone, one transaction, flushed",
                          "write_project_export of the stored documents"};
  state.SetLabel(labels[mode]);
}
// Both ends of the range count, giving five modes. Real time is used because the work of the cp
// process and waiting for the disk do not show in this thread's CPU time.
BENCHMARK(BM_PackageDocuments100MB)->DenseRange(0, 4)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tavorin::lib
