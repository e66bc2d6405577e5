// A knowledge search (k = 10) in a project of 100,000 chunks at 768 dimensions,
// side by side with the same vec0 query run directly on the database.
//
// The tables are the ones the front end's vector index builds (a vec0 table
// partitioned by project, and the chunk map). The search is what the index
// sends for one query: the vector settings read once (for readiness and the
// query embedding) and the nearest-chunk query joined with the map, each a
// `workspace_db_select` through the dispatcher with its JSON arguments and
// reply. The reference is the bare vec0 KNN query, prepared once on an open
// connection with the vector bound as a float blob; it also runs beside every
// search, and the ratio of the two is printed as "x_reference" (with the
// reference's mean as "reference_ms"), and the median of the per-search ratios
// as "x_reference_median", which one search stalled by a busy machine does not
// move. A second project holds 1,000 chunks
// nearer to the query than any of the first, so the partition filter is
// exercised as well.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <future>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/sqlite_vec_extension.h"
#include "db_migrations/migration_runner.h"
#include "lib/dispatcher.h"
#include "storage/storage_paths.h"
#include "testing/cpp/temp_dir.h"
#include "testing/cpp/test_app.h"
#include "workspace_db/workspace_db_commands.h"

namespace tavorin::workspace_db {
namespace {

constexpr int kDimensions = 768;
constexpr int kChunks = 100'000;
constexpr int kOtherProjectChunks = 1'000;
constexpr int kNeighbours = 10;
const char* const kProject = "project-bench";
const char* const kOtherProject = "project-other";

// The index's own statements (see the front end's vector SQL).
const char* const kCreateMap = R"(CREATE TABLE IF NOT EXISTS knowledge_chunk_map (
  id TEXT PRIMARY KEY, project_id TEXT NOT NULL, source_type TEXT NOT NULL, source_id TEXT NOT NULL,
  title TEXT NOT NULL, snippet TEXT NOT NULL, chunk_index INTEGER NOT NULL DEFAULT 0,
  updated_at TEXT NOT NULL DEFAULT (datetime('now'))))";
const char* const kCreateVectors = R"(CREATE VIRTUAL TABLE IF NOT EXISTS knowledge_chunk_vec USING vec0(
  chunk_id TEXT PRIMARY KEY, project_id TEXT partition key, source_type TEXT, embedding float[768]))";
const char* const kSearchSql = R"(WITH nearest AS (
  SELECT chunk_id, distance FROM knowledge_chunk_vec
   WHERE embedding MATCH $1 AND k = $2 AND project_id = $3
)
SELECT m.id, m.source_type, m.source_id, m.title, m.snippet, nearest.distance
  FROM nearest JOIN knowledge_chunk_map m ON m.id = nearest.chunk_id
 ORDER BY nearest.distance ASC)";
const char* const kSettingsSql = "SELECT value FROM workspace_settings WHERE key = $1 LIMIT 1";
const char* const kDirectSql =
    "SELECT chunk_id, distance FROM knowledge_chunk_vec WHERE embedding MATCH ?1 AND k = ?2 AND project_id = ?3";

std::vector<float> unit_vector(std::mt19937& random, float shift = 0) {
  std::normal_distribution<float> normal(0, 1);
  std::vector<float> v(kDimensions);
  double length = 0;
  for (float& x : v) {
    x = normal(random) + shift;
    length += double(x) * x;
  }
  for (float& x : v) x = static_cast<float>(x / std::sqrt(length));
  return v;
}

// The vector as the front end writes it: JSON numbers rounded to 6 decimals.
std::string vector_json(const std::vector<float>& v) {
  std::string text = "[";
  char number[32];
  for (size_t i = 0; i < v.size(); ++i) {
    std::snprintf(number, sizeof number, "%.6g", double(v[i]));
    if (i) text += ',';
    text += number;
  }
  return text + "]";
}

void exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : "unknown";
    sqlite3_free(error);
    throw std::runtime_error(std::string("bench setup: ") + message);
  }
}

struct KnowledgeBenchDatabase {
  KnowledgeBenchDatabase() {
    register_sqlite_extensions();
    path = (dir.path() / "tavorin.db").string();
    if (!db_migrations::run_database_migrations(path, db_migrations::workspace_migrations()))
      throw std::runtime_error("bench setup: workspace migrations");
    storage::StoragePaths paths;
    paths.workspace_root = dir.path().string();
    paths.workspace_db_path = path;
    storage::testing_hooks::replace_held_storage_paths(paths);

    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) throw std::runtime_error("bench setup: open");
    exec(db, kCreateMap);
    exec(db, kCreateVectors);
    exec(db,
         "INSERT INTO workspace_settings (key, value) VALUES ('vector-database-settings', "
         "'{\"embeddingProvider\":\"gemini\",\"embeddingDimensions\":768,\"embeddingBatchSize\":16}')");
    exec(db, "BEGIN");
    sqlite3_stmt* map = nullptr;
    sqlite3_stmt* vec = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO knowledge_chunk_map (id, project_id, source_type, source_id, title, snippet, "
                       "chunk_index) VALUES (?1, ?2, 'document', ?3, ?4, ?5, ?6)",
                       -1, &map, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO knowledge_chunk_vec (chunk_id, project_id, source_type, embedding) "
                       "VALUES (?1, ?2, 'document', ?3)",
                       -1, &vec, nullptr);
    std::mt19937 random(7);
    const std::string snippet(900, 'w');
    auto insert = [&](const char* project, int i, const std::vector<float>& v) {
      std::string source = std::string(project) + "-doc-" + std::to_string(i / 40);
      std::string id = "document:" + source + ":" + std::to_string(i % 40);
      sqlite3_bind_text(map, 1, id.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(map, 2, project, -1, SQLITE_STATIC);
      sqlite3_bind_text(map, 3, source.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(map, 4, "Report.pdf", -1, SQLITE_STATIC);
      sqlite3_bind_text(map, 5, snippet.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_int(map, 6, i % 40);
      sqlite3_bind_text(vec, 1, id.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(vec, 2, project, -1, SQLITE_STATIC);
      sqlite3_bind_blob(vec, 3, v.data(), int(v.size() * sizeof(float)), SQLITE_TRANSIENT);
      if (sqlite3_step(map) != SQLITE_DONE || sqlite3_step(vec) != SQLITE_DONE)
        throw std::runtime_error(std::string("bench setup: insert: ") + sqlite3_errmsg(db));
      sqlite3_reset(map);
      sqlite3_reset(vec);
    };
    for (int i = 0; i < kChunks; ++i) insert(kProject, i, unit_vector(random));
    std::mt19937 other_random(11);
    query = unit_vector(other_random, 0.05f);
    for (int i = 0; i < kOtherProjectChunks; ++i) insert(kOtherProject, i, unit_vector(other_random, 0.05f));
    sqlite3_finalize(map);
    sqlite3_finalize(vec);
    exec(db, "COMMIT");
    sqlite3_close(db);
    query_json = vector_json(query);
  }
  testing::TempDir dir{testing::fast_temp_base()};
  std::string path;
  std::vector<float> query;
  std::string query_json;
};

KnowledgeBenchDatabase& database() {
  static KnowledgeBenchDatabase db;
  return db;
}

double elapsed_ms(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

Json select_through(const lib::CommandIndex& index, App& app, const char* sql, Json binds) {
  std::promise<lib::CommandReply> done;
  auto future = done.get_future();
  lib::handle_invoke_with(index, app, "workspace_db_select", {{"query", sql}, {"bindValues", std::move(binds)}},
                          [&](lib::CommandReply reply) { done.set_value(std::move(reply)); });
  auto reply = future.get();
  if (!reply.ok) throw std::runtime_error("workspace_db_select: " + reply.body);
  return Json::parse(reply.body);
}

// The bare vec0 query on a connection of its own, prepared once.
class DirectQuery {
 public:
  explicit DirectQuery(const KnowledgeBenchDatabase& bench) : bench_(bench) {
    sqlite3_open_v2(bench.path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
    if (sqlite3_prepare_v2(db_, kDirectSql, -1, &statement_, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string("bench: ") + sqlite3_errmsg(db_));
  }
  ~DirectQuery() {
    sqlite3_finalize(statement_);
    sqlite3_close(db_);
  }
  int run() {
    sqlite3_bind_blob(statement_, 1, bench_.query.data(), int(bench_.query.size() * sizeof(float)), SQLITE_STATIC);
    sqlite3_bind_int(statement_, 2, kNeighbours);
    sqlite3_bind_text(statement_, 3, kProject, -1, SQLITE_STATIC);
    int rows = 0;
    while (sqlite3_step(statement_) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_double(statement_, 1));
      ++rows;
    }
    sqlite3_reset(statement_);
    return rows;
  }

 private:
  const KnowledgeBenchDatabase& bench_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* statement_ = nullptr;
};

void BM_Vec0QueryDirect(benchmark::State& state) {
  DirectQuery direct(database());
  int rows = 0;
  for (auto _ : state) rows = direct.run();
  if (rows != kNeighbours) state.SkipWithError("the direct query found fewer than k chunks");
  state.SetLabel("reference: vec0 KNN, k = 10, 100,000 x 768");
}
BENCHMARK(BM_Vec0QueryDirect)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

void BM_KnowledgeSearch(benchmark::State& state) {
  auto& bench = database();
  static const lib::CommandSpec table[] = {{"workspace_db_select", lib::CommandMode::kBlocking, &workspace_db_select}};
  lib::CommandIndex index(table);
  testing::TestApp app;
  DirectQuery direct(bench);
  size_t found = 0;
  double search_ms = 0;
  double direct_ms = 0;
  std::vector<double> ratios;
  for (auto _ : state) {
    // The reference runs beside each search, untimed by the benchmark, so both
    // see the same load of the machine.
    state.PauseTiming();
    auto reference_start = std::chrono::steady_clock::now();
    direct.run();
    double reference = elapsed_ms(reference_start);
    direct_ms += reference;
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    select_through(index, app.app, kSettingsSql, Json::array({"vector-database-settings"}));
    Json rows = select_through(index, app.app, kSearchSql, Json::array({bench.query_json, kNeighbours, kProject}));
    found = rows.size();
    for (const auto& row : rows)
      if (row["id"].get<std::string>().find(kProject) == std::string::npos) found = 0;
    double search = elapsed_ms(start);
    search_ms += search;
    if (reference > 0) ratios.push_back(search / reference);
  }
  if (direct_ms > 0) state.counters["x_reference"] = search_ms / direct_ms;
  if (!ratios.empty()) {
    std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
    state.counters["x_reference_median"] = ratios[ratios.size() / 2];
  }
  state.counters["reference_ms"] = direct_ms / double(state.iterations());
  if (found != kNeighbours) state.SkipWithError("the search did not answer k chunks of its project");
  state.SetLabel("knowledge search through the dispatcher");
}
BENCHMARK(BM_KnowledgeSearch)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

}  // namespace
}  // namespace tavorin::workspace_db
