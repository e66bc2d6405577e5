// Test fixture for the workspace SQL commands: a migrated workspace database in
// a temporary folder, installed as the held storage paths, and a test app whose
// calls go through the real dispatcher.
#pragma once

#include <gtest/gtest.h>

#include "db_migrations/migration_runner.h"
#include "storage/storage_paths.h"
#include "testing/cpp/test_app.h"
#include "testing/cpp/test_database.h"

namespace tavorin::testing {

class WorkspaceDbFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_sqlite_extensions();
    db_path = dir / "tavorin.db";
    ASSERT_TRUE(db_migrations::run_database_migrations(db_path, db_migrations::workspace_migrations()));
    storage::StoragePaths paths;
    paths.workspace_root = dir.path().string();
    paths.workspace_db_path = db_path;
    paths.files_db_path = dir / "tavorin_files.db";
    saved_ = storage::current_storage_paths().ok() ? std::optional(*storage::current_storage_paths()) : std::nullopt;
    storage::testing_hooks::replace_held_storage_paths(paths);
  }
  void TearDown() override { storage::testing_hooks::replace_held_storage_paths(saved_); }

  // The reply of one call: the answer's JSON text, or the error sentence.
  lib::CommandReply call(const std::string& command, const std::string& query,
                         std::optional<Json> bind_values = std::nullopt) {
    Json args = {{"query", query}};
    if (bind_values) args["bindValues"] = *bind_values;
    auto reply = invoke(app.app, command, args);
    if (!reply) return {false, "Command " + command + " not found"};
    return *reply;
  }
  lib::CommandReply select(const std::string& q, std::optional<Json> b = std::nullopt) {
    return call("workspace_db_select", q, std::move(b));
  }
  lib::CommandReply execute(const std::string& q, std::optional<Json> b = std::nullopt) {
    return call("workspace_db_execute", q, std::move(b));
  }

  TempDir dir{fast_temp_base()};
  std::string db_path;
  TestApp app;

 private:
  std::optional<storage::StoragePaths> saved_;
};

}  // namespace tavorin::testing
