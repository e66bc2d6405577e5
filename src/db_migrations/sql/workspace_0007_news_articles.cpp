// Workspace migration 7: news articles seen in a project's feeds, one row per
// article and project. Released text.
#include "db_migrations/migration_sql.h"

namespace tavorin::db_migrations::sql {

const char* const kWorkspace0007NewsArticles = R"SQL(CREATE TABLE IF NOT EXISTS news_articles (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    article_key TEXT NOT NULL,
    article_id TEXT NOT NULL,
    title TEXT NOT NULL,
    link TEXT NOT NULL,
    published_at TEXT,
    summary TEXT NOT NULL DEFAULT '',
    author TEXT,
    feed_title TEXT NOT NULL,
    feed_url TEXT NOT NULL,
    first_fetched_at TEXT NOT NULL,
    last_seen_at TEXT NOT NULL,
    UNIQUE (project_id, article_key)
);

CREATE INDEX IF NOT EXISTS idx_news_articles_project_last_seen ON news_articles(project_id, last_seen_at DESC);
CREATE INDEX IF NOT EXISTS idx_news_articles_project_published ON news_articles(project_id, published_at DESC);
)SQL";

}  // namespace tavorin::db_migrations::sql
