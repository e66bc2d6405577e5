// Registers sqlite-vec and the per-connection defaults as automatic extensions, so
// every SQLite connection the process opens afterwards, by any component, has
// the vec0 virtual tables and enforces foreign keys.
//
// Debian's SQLite is built with foreign keys off by default; turning them on here
// keeps the schema's cascades in force for every connection.
#pragma once

#include <filesystem>

namespace tavorin {

// Where the sqlite-vec module is loaded from: $TAVORIN_SQLITE_VEC, else vec0.so
// beside the executable, else ../lib/tavorin/vec0.so relative to it.
std::filesystem::path sqlite_vec_module_path();

// Returns SQLITE_OK or the failing SQLite result code.
int register_sqlite_extensions();

}  // namespace tavorin
