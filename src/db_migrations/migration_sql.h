// The released SQL texts of both migration lists, one definition per file under
// sql/. Every database that applied a text keeps its SHA-384 digest, so a text
// never changes once released; sql/ is exempt from line-ending conversion.
#pragma once

namespace tavorin::db_migrations::sql {

extern const char* const kWorkspace0001InitialSchema;
extern const char* const kWorkspace0002ScqaEntries;
extern const char* const kWorkspace0003Documents;
extern const char* const kWorkspace0004ActionsExecution;
extern const char* const kWorkspace0005ScqaFrameworkInstances;
extern const char* const kWorkspace0006SwotFramework;
extern const char* const kWorkspace0007NewsArticles;
extern const char* const kWorkspace0008Progression;
extern const char* const kWorkspace0009MeetingNotes;
extern const char* const kWorkspace0010SyncMetadata;
extern const char* const kFiles0001FileAssets;

}  // namespace tavorin::db_migrations::sql
