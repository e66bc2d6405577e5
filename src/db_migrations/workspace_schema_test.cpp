// The schema both migration lists build, checked by what SQL does on it.
#include <gtest/gtest.h>

#include "db_migrations/migration_runner.h"
#include "testing/cpp/test_database.h"

namespace tavorin::db_migrations {
namespace {

using testing::TempDir;
using testing::TestDb;

// Builds both databases with the real migration lists and tests the result by running SQL and
// comparing outcomes, down to SQLite's exact error texts. The fixture migrates a fresh directory
// for each test; the tests then either feed a list of steps to run_steps or query the finished
// schema directly. Steps in a list share one connection and build on the rows left by earlier
// ones, so their order matters. One test stops after four migrations, to put old rows in place
// before the rest run.
struct Step {
  std::string sql;
  std::string error;  // "" when it must succeed
};

// Runs the steps in order and turns a missing error into "", so success and failure go through the
// same comparison. A mismatch does not stop the list; later steps may then fail as a consequence,
// so read the first reported one first.
void run_steps(TestDb& db, const std::vector<Step>& steps) {
  for (const auto& s : steps) {
    auto error = db.try_exec(s.sql);
    EXPECT_EQ(error.value_or(""), s.error) << s.sql;
  }
}

// Each test gets its own pair of fully migrated databases, so rows never carry over. A failed
// ASSERT in SetUp makes GoogleTest skip the test body, which spares follow-up errors on a
// half-built schema.
class SchemaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ensure_sqlite_extensions();
    ASSERT_TRUE(run_database_migrations(dir / "tavorin.db", workspace_migrations()));
    ASSERT_TRUE(run_database_migrations(dir / "tavorin_files.db", files_migrations()));
  }
  TempDir dir{testing::fast_temp_base()};
};

// Fills two projects with rows, tries one breach of a rule after another, then deletes a task and
// a project and checks what is left. p1 is the project that goes; p2 and its rows are there to
// show that the cascade stops at its border.
TEST_F(SchemaTest, WorkspaceConstraintsAndCascades) {
  TestDb db(dir / "tavorin.db");
  // A refused statement is undone as a whole, so it adds no rows: p3 never exists, and the pair r1
  // and r2 fails together. The template cannot be deleted because f1 still uses it. t1 is deleted
  // before p1, so the clearing of parent_id in t3 comes from the task's own deletion.
  run_steps(
      db,
      {
          {"INSERT INTO projects (id, name) VALUES ('p1', 'One'), ('p2', 'Two')", ""},
          {"INSERT INTO projects (id, name, status) VALUES ('p3', 'x', 'paused')",
           "CHECK constraint failed: status IN ('active', 'archived', 'completed')"},
          {"UPDATE projects SET experience_mode = 'expert' WHERE id = 'p1'",
           "CHECK constraint failed: experience_mode IN ('standard', 'momentum')"},
          {"INSERT INTO tasks (id, project_id, title, status) VALUES ('t0', 'p1', 'x', 'started')",
           "CHECK constraint failed: status IN ('todo', 'in_progress', 'in_review', 'done', 'blocked', 'cancelled')"},
          {"INSERT INTO tasks (id, project_id, title) VALUES ('t1', 'p1', 'a'), ('t2', 'p1', 'b')", ""},
          {"INSERT INTO tasks (id, project_id, title, parent_id) VALUES ('t3', 'p2', 'child', 't1')", ""},
          {"INSERT INTO task_dependencies (id, predecessor_id, successor_id) VALUES ('d1', 't1', 't2')", ""},
          {"INSERT INTO task_dependencies (id, predecessor_id, successor_id) VALUES ('d2', 't1', 't2')",
           "UNIQUE constraint failed: task_dependencies.predecessor_id, task_dependencies.successor_id"},
          {"INSERT INTO tags (id, name) VALUES ('g1', 'red')", ""},
          {"INSERT INTO tags (id, name) VALUES ('g2', 'red')", "UNIQUE constraint failed: tags.name"},
          {"INSERT INTO task_tags (task_id, tag_id) VALUES ('t1', 'g1')", ""},
          {"INSERT INTO notes (id, title, project_id) VALUES ('n1', 'N', 'p1')", ""},
          {"INSERT INTO framework_instances (id, template_id, project_id, note_id) VALUES "
           "('f1', 'template-scqa', 'p1', 'n1')",
           ""},
          {"INSERT INTO scqa_entries (id, project_id, framework_instance_id) VALUES ('s1', 'p1', 'f1')", ""},
          {"INSERT INTO scqa_entries (id, project_id, framework_instance_id) VALUES ('s2', 'p2', 'f1')",
           "UNIQUE constraint failed: scqa_entries.framework_instance_id"},
          {"DELETE FROM framework_templates WHERE id = 'template-scqa'", "FOREIGN KEY constraint failed"},
          {"INSERT INTO documents (id, project_id, name, file_path, mime_type, kind) VALUES "
           "('doc', 'p1', 'd', '', 'image/gif', 'gif')",
           "CHECK constraint failed: kind IN ('png', 'jpg', 'pdf', 'docx', 'doc', 'odt', 'pages', 'pptx', 'ppt', "
           "'odp', "
           "'key', 'xlsx', 'xls', 'ods', 'csv', 'numbers', 'txt', 'md')"},
          {"INSERT INTO news_articles (id, project_id, article_key, article_id, title, link, feed_title, feed_url, "
           "first_fetched_at, last_seen_at) VALUES ('a1', 'p1', 'k', 'i', 't', 'l', 'f', 'u', 'x', 'y'), "
           "('a2', 'p2', 'k', 'i', 't', 'l', 'f', 'u', 'x', 'y')",
           ""},
          {"INSERT INTO news_articles (id, project_id, article_key, article_id, title, link, feed_title, feed_url, "
           "first_fetched_at, last_seen_at) VALUES ('a3', 'p1', 'k', 'i', 't', 'l', 'f', 'u', 'x', 'y')",
           "UNIQUE constraint failed: news_articles.project_id, news_articles.article_key"},
          {"INSERT INTO progression_profiles (id, scope, scope_id) VALUES ('u', 'user', 'me')", ""},
          {"INSERT INTO progression_profiles (id, scope, scope_id, project_id) VALUES ('pp', 'project', 'p1', 'p1')",
           ""},
          {"INSERT INTO progression_profiles (id, scope, scope_id) VALUES ('u2', 'user', 'me')",
           "UNIQUE constraint failed: progression_profiles.scope, progression_profiles.scope_id"},
          {"INSERT INTO progression_profiles (id, scope, scope_id, sub_rank) VALUES ('u3', 'user', 'other', 4)",
           "CHECK constraint failed: sub_rank IN (1, 2, 3)"},
          {"INSERT INTO reward_inventory (id, scope_id, reward_id, status, unlocked_at) VALUES "
           "('r1', 'me', 'x', 'active', 'now'), ('r2', 'me', 'x', 'active', 'now')",
           "UNIQUE constraint failed: reward_inventory.scope_id, reward_inventory.reward_id"},
          {"INSERT INTO meeting_note_sessions (id, project_id, title) VALUES ('m1', 'p1', 'M')", ""},
          {"INSERT INTO meeting_note_transcripts (session_id) VALUES ('m1')", ""},
          {"INSERT INTO meeting_note_transcripts (session_id) VALUES ('nope')", "FOREIGN KEY constraint failed"},
          {"INSERT INTO sync_conflicts (id, session_id, entity_type, local_id, remote_id, reason, created_at) VALUES "
           "('c', 'nope', 'e', 'l', 'r', 'x', 'now')",
           "FOREIGN KEY constraint failed"},
          {"DELETE FROM tasks WHERE id = 't1'", ""},
          {"DELETE FROM projects WHERE id = 'p1'", ""},
      });
  // t1 was deleted by name and t2 went with p1; t3 belongs to p2 and stays, although its parent
  // was in p1.
  EXPECT_EQ(db.scalar("SELECT group_concat(id) FROM tasks"), "t3");
  // quote turns SQL NULL into the text NULL, and owner adds nothing because it defaults to an
  // empty string.
  EXPECT_EQ(db.scalar("SELECT quote(parent_id) || owner FROM tasks WHERE id = 't3'"), "NULL");
  // Scalars come back as strings, so the sum joins two counts: "0" and "0" make "00". A single
  // leftover dependency would give "10".
  EXPECT_EQ(db.scalar("SELECT count(*) FROM task_dependencies") + db.scalar("SELECT count(*) FROM task_tags"), "00");
  // The note outlives its project and only loses the reference.
  EXPECT_EQ(db.scalar("SELECT quote(project_id) FROM notes WHERE id = 'n1'"), "NULL");
  EXPECT_EQ(db.scalar("SELECT quote(project_id) FROM framework_instances WHERE id = 'f1'"), "NULL");
  // s1 is deleted through its project_id, even though its instance f1 is still there.
  EXPECT_EQ(db.scalar("SELECT count(*) FROM scqa_entries"), "0");
  // a1 and a2 share the article key 'k' in different projects, which is allowed; only the row of
  // p2 remains.
  EXPECT_EQ(db.scalar("SELECT group_concat(id) FROM news_articles"), "a2");
  // The user profile has no project_id, so the cascade passes it by, while pp names p1 and goes.
  EXPECT_EQ(db.scalar("SELECT group_concat(id) FROM progression_profiles"), "u");
  // The transcript has no project column; it disappears through its session, so this covers a
  // cascade of two levels.
  EXPECT_EQ(db.scalar("SELECT count(*) FROM meeting_note_sessions") +
                db.scalar("SELECT count(*) FROM meeting_note_transcripts"),
            "00");
  // No WHERE is needed because p2 is the only project left, and its mode comes from the column
  // default.
  EXPECT_EQ(db.scalar("SELECT experience_mode FROM projects"), "standard");
}

// Inserts rows with only the required columns to read the defaults back, then checks the seeded
// templates and what migration 5 leaves on a database that had no entries.
TEST_F(SchemaTest, DefaultsAndSeededTemplates) {
  TestDb db(dir / "tavorin.db");
  db.exec("INSERT INTO projects (id, name) VALUES ('p', 'P')");
  db.exec("INSERT INTO tasks (id, project_id, title) VALUES ('t', 'p', 'T')");
  db.exec("INSERT INTO notes (id, title) VALUES ('n', 'N')");
  // sort_order is a REAL column, so its default 0 is read back as "0.0"; the empty owner comes
  // from the column added by migration 4.
  EXPECT_EQ(db.rows("SELECT sort_order, owner, status, priority, metadata FROM tasks")[0],
            (std::vector<std::string>{"0.0", "", "todo", "medium", "{}"}));
  // The content default is empty, so the joined text is just the metadata default. The note was
  // also inserted without a project, which the schema permits.
  EXPECT_EQ(db.scalar("SELECT metadata || content FROM notes"), "{}");
  // Ordering by rowid follows insertion, so the two templates of migration 1 precede the SWOT one.
  // GLOB yields 1 when created_at has the form of a date and time to the second, which avoids
  // comparing with the clock.
  EXPECT_EQ(db.rows("SELECT id, name, is_builtin, created_at GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] "
                    "[0-9][0-9]:[0-9][0-9]:[0-9][0-9]' FROM framework_templates ORDER BY rowid"),
            (std::vector<std::vector<std::string>>{{"template-scqa", "SCQA", "1", "1"},
                                                   {"template-opord", "OPORD", "1", "1"},
                                                   {"template-swot", "SWOT Analysis", "1", "1"}}));
  // The whole JSON text is compared, so a change in spacing or key order also fails.
  EXPECT_EQ(
      db.scalar("SELECT schema FROM framework_templates WHERE id = 'template-scqa'"),
      R"({"sections":[{"key":"situation","label":"Situation","hint":"Describe the current state","required":true},)"
      R"({"key":"complication","label":"Complication","hint":"What changed or went wrong","required":true},)"
      R"({"key":"question","label":"Question","hint":"The key question to resolve","required":true},)"
      R"({"key":"answer","label":"Answer","hint":"Your proposed solution","required":true}],"allowCustomSections":false})");
  // Index 4 is the fifth section, and json_extract turns the JSON value true into 1, hence the
  // trailing digit after the label.
  EXPECT_EQ(db.scalar("SELECT json_extract(schema, '$.sections[4].label') || json_extract(schema, "
                      "'$.allowCustomSections') FROM framework_templates WHERE id = 'template-opord'"),
            "Command & Signal1");
  // Spot checks inside the nested JSON: the third child of the fourth section, the type of the
  // first section, and the number of children in the third.
  EXPECT_EQ(db.scalar("SELECT json_extract(schema, '$.sections[3].children[2].placeholder') || '|' || "
                      "json_extract(schema, '$.sections[0].type') || '|' || json_array_length(schema, "
                      "'$.sections[2].children') FROM framework_templates WHERE id = 'template-swot'"),
            "What signs should you monitor closely?|group|4");
  EXPECT_EQ(db.scalar("SELECT count(*) FROM sqlite_master WHERE name = 'scqa_entries_legacy'"), "0");
  // Origin 'c' keeps only indexes made by CREATE INDEX and leaves out the automatic ones behind
  // the primary key and UNIQUE. The project index appears here only because migration 5 creates it
  // after dropping the old table.
  EXPECT_EQ(db.scalar("SELECT group_concat(name) FROM (SELECT name FROM pragma_index_list('scqa_entries') "
                      "WHERE origin = 'c' ORDER BY name)"),
            "idx_scqa_entries_framework,idx_scqa_entries_project");
  // Migration 5 derives instances from old entries, and a new database has none, so it must create
  // none.
  EXPECT_EQ(db.scalar("SELECT count(*) FROM framework_instances"), "0");
}

// Puts rows into the old form of the table, lets the remaining migrations run over them, and
// checks that each entry keeps its data and gains its own instance.
TEST_F(SchemaTest, ScqaRebuildGivesEachLegacyEntryItsInstance) {
  // A second directory is needed because the fixture's own database already has the full list
  // applied.
  TempDir fixture{testing::fast_temp_base()};
  std::string path = fixture / "tavorin.db";
  auto first_four = workspace_migrations();
  // Stops just before migration 5, while scqa_entries still has one row per project and no
  // framework_instance_id.
  first_four.resize(4);
  ASSERT_TRUE(run_database_migrations(path, first_four));
  {
    // The block closes this connection before the runner opens the file again.
    TestDb db(path);
    db.exec("INSERT INTO projects (id, name) VALUES ('a', 'A'), ('b', 'B')");
    // The times are fixed past dates, so values filled in by the datetime('now') default could not
    // pass for copied ones. The two texts sit in the first and last of the copied text columns,
    // which would expose a shifted column list.
    db.exec(
        "INSERT INTO scqa_entries (id, project_id, created_at, updated_at, context, executive_summary) VALUES "
        "('ea', 'a', '2024-01-01', '2024-01-02', 'ctx a', 'sum a'), "
        "('eb', 'b', '2024-02-01', '2024-02-02', 'ctx b', 'sum b')");
  }
  // The full list is run on a database that already has versions 1 to 4, so only the later ones
  // are applied to the rows.
  ASSERT_TRUE(run_database_migrations(path, workspace_migrations()));
  TestDb db(path);
  // Each id is the prefix joined to the project id, and the times are those of the old entry:
  // 2024-01-01 and 2024-01-02 for project a.
  EXPECT_EQ(db.rows("SELECT id, template_id, project_id, quote(note_id), title, created_at, updated_at "
                    "FROM framework_instances ORDER BY id"),
            (std::vector<std::vector<std::string>>{
                {"framework-scqa-a", "template-scqa", "a", "NULL", "", "2024-01-01", "2024-01-02"},
                {"framework-scqa-b", "template-scqa", "b", "NULL", "", "2024-02-01", "2024-02-02"}}));
  // The entries keep their ids and texts, and each points at the instance made from its own
  // project rather than the other one.
  EXPECT_EQ(db.rows("SELECT id, framework_instance_id, context, executive_summary FROM scqa_entries ORDER BY id"),
            (std::vector<std::vector<std::string>>{{"ea", "framework-scqa-a", "ctx a", "sum a"},
                                                   {"eb", "framework-scqa-b", "ctx b", "sum b"}}));
  // A leftover renamed table would mean that the rebuild did not reach its DROP.
  EXPECT_EQ(db.scalar("SELECT count(*) FROM sqlite_master WHERE name = 'scqa_entries_legacy'"), "0");
}

// Checks the files database in two parts: the exact set of tables and indexes, then the rules that
// tie chunks and blobs to an asset.
TEST_F(SchemaTest, FilesDatabase) {
  TestDb db(dir / "tavorin_files.db");
  // Leaves out SQLite's automatic indexes and the migration history, so the list holds just what
  // the files migration creates. The inner ORDER BY gives group_concat sorted input.
  EXPECT_EQ(db.scalar("SELECT group_concat(name) FROM (SELECT name FROM sqlite_master WHERE type IN ('table', "
                      "'index') AND name NOT LIKE 'sqlite_%' AND name != '_schema_migrations' ORDER BY name)"),
            "document_blobs,file_assets,file_chunks,idx_file_assets_linked,idx_file_assets_project,"
            "idx_file_assets_type");
  EXPECT_EQ(db.scalar("SELECT count(*) FROM file_assets"), "0");
  // The first two steps fail because no asset 'x' exists. Later, asset 'a' takes chunks 0 to 2, a
  // second chunk 1 breaks the joint key, and the asset is deleted last to set off the cascade.
  run_steps(
      db,
      {
          {"INSERT INTO file_chunks (asset_id, chunk_index, data) VALUES ('x', 0, x'00')",
           "FOREIGN KEY constraint failed"},
          {"INSERT INTO document_blobs (asset_id, data) VALUES ('x', x'00')", "FOREIGN KEY constraint failed"},
          {"INSERT INTO file_assets (id, asset_type, project_id, linked_id, name, mime_type, created_at, updated_at) "
           "VALUES ('i', 'image', 'p', 'l', 'n', 'm', 'c', 'u')",
           "CHECK constraint failed: asset_type IN ('document', 'recording')"},
          {"INSERT INTO file_assets (id, asset_type, project_id, linked_id, name, mime_type, created_at, updated_at) "
           "VALUES ('a', 'recording', 'p', 'l', 'n', 'm', 'c', 'u')",
           ""},
          {"INSERT INTO file_chunks (asset_id, chunk_index, data) VALUES ('a', 0, x'00'), ('a', 1, x'01'), ('a', 2, "
           "x'02')",
           ""},
          {"INSERT INTO file_chunks (asset_id, chunk_index, data) VALUES ('a', 1, x'00')",
           "UNIQUE constraint failed: file_chunks.asset_id, file_chunks.chunk_index"},
          {"DELETE FROM file_assets WHERE id = 'a'", ""},
      });
  // The three chunks were never deleted directly, so a count of zero proves that they went with
  // their asset.
  EXPECT_EQ(db.scalar("SELECT count(*) FROM file_chunks"), "0");
}

}  // namespace
}  // namespace tavorin::db_migrations
