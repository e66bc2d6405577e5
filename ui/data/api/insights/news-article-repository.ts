// Articles retained from a project's news feeds (table `news_articles`). An
// article is stored once per project under its key (link and title, trimmed and
// lower-cased), so a feed that re-sends it updates the row and keeps the time it
// was first fetched.
import type { NewsArticle } from "../../types/records";
import { createId, textOr, textOrNull } from "../conventions";
import { getWorkspaceDbExecutor, type BatchStatement, type DbRow, type ExecutorFactory } from "../executor";

export interface RetainedArticleInput {
  id: string;
  title: string;
  link: string;
  summary: string;
  feedTitle: string;
  feedUrl: string;
  publishedAt?: string | null;
  author?: string | null;
}

const columns =
  "id, project_id, article_key, article_id, title, link, published_at, summary, author, feed_title, feed_url, " +
  "first_fetched_at, last_seen_at";

export function articleKey(link: string, title: string): string {
  return `${link.trim().toLowerCase()}::${title.trim().toLowerCase()}`;
}

export function mapNewsArticle(row: DbRow): NewsArticle {
  return {
    id: textOr(row.article_id),
    title: textOr(row.title),
    link: textOr(row.link),
    publishedAt: textOrNull(row.published_at),
    summary: textOr(row.summary),
    author: textOrNull(row.author),
    feedTitle: textOr(row.feed_title),
    feedUrl: textOr(row.feed_url),
    firstFetchedAt: textOr(row.first_fetched_at),
    lastSeenAt: textOr(row.last_seen_at),
  };
}

function upsertStatements(projectId: string, articles: readonly RetainedArticleInput[], now: string): BatchStatement[] {
  return articles.map((article) => ({
    query: `INSERT INTO news_articles (${columns}) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $12)
       ON CONFLICT(project_id, article_key) DO UPDATE SET
         article_id = excluded.article_id, title = excluded.title, link = excluded.link,
         published_at = excluded.published_at, summary = excluded.summary, author = excluded.author,
         feed_title = excluded.feed_title, feed_url = excluded.feed_url, last_seen_at = excluded.last_seen_at`,
    bindValues: [
      createId("news-article"),
      projectId,
      articleKey(article.link, article.title),
      article.id,
      article.title,
      article.link,
      article.publishedAt ?? null,
      article.summary,
      article.author ?? null,
      article.feedTitle,
      article.feedUrl,
      now,
    ],
  }));
}

const pruneStatement = (projectId: string, cutoff: string) => ({
  query: "DELETE FROM news_articles WHERE project_id = $1 AND last_seen_at < $2",
  bindValues: [projectId, cutoff],
});

// SQLite's NOCASE folds ASCII letters only.
const foldAscii = (text: string) => text.replace(/[A-Z]/g, (letter) => letter.toLowerCase());
const byListOrder = (a: NewsArticle, b: NewsArticle) => {
  const [left, right] = [a.publishedAt ?? a.lastSeenAt, b.publishedAt ?? b.lastSeenAt];
  if (left !== right) return left < right ? 1 : -1;
  const [x, y] = [foldAscii(a.title), foldAscii(b.title)];
  return x < y ? -1 : x > y ? 1 : 0;
};

// The retained rows a refresh leaves, from the rows retained before it: what
// `storeRefreshedArticles` followed by `listRetainedByProject` with the same
// cutoff answers, without reading the table again. A stored article keeps the
// time it was first fetched; one new to the project was first fetched now.
export function retainedAfterRefresh(
  before: readonly NewsArticle[],
  articles: readonly RetainedArticleInput[],
  now: string,
  cutoff: string,
): NewsArticle[] {
  const rows = new Map(before.map((row) => [articleKey(row.link, row.title), row]));
  for (const article of articles) {
    const key = articleKey(article.link, article.title);
    rows.set(key, {
      id: article.id,
      title: article.title,
      link: article.link,
      publishedAt: article.publishedAt ?? null,
      summary: article.summary,
      author: article.author ?? null,
      feedTitle: article.feedTitle,
      feedUrl: article.feedUrl,
      firstFetchedAt: rows.get(key)?.firstFetchedAt ?? now,
      lastSeenAt: now,
    });
  }
  return [...rows.values()].filter((row) => row.lastSeenAt >= cutoff).sort(byListOrder);
}

export class NewsArticleRepository {
  constructor(private readonly executorFactory: ExecutorFactory = getWorkspaceDbExecutor) {}

  async listRetainedByProject(projectId: string, since: string): Promise<NewsArticle[]> {
    const db = await this.executorFactory();
    const rows = await db.select(
      `SELECT ${columns} FROM news_articles WHERE project_id = $1 AND last_seen_at >= $2
        ORDER BY COALESCE(published_at, last_seen_at) DESC, title COLLATE NOCASE ASC`,
      [projectId, since],
    );
    return rows.map(mapNewsArticle);
  }

  // One statement per article, in order, sent as one batch: one call and one
  // transaction, so a refused article leaves none of the refresh written.
  async upsertRetainedArticles(
    projectId: string,
    articles: readonly RetainedArticleInput[],
    now: string,
  ): Promise<void> {
    if (articles.length === 0) return;
    const db = await this.executorFactory();
    await db.executeBatch(upsertStatements(projectId, articles, now));
  }

  // A refresh's upserts and the prune after them, as one call and one
  // transaction.
  async storeRefreshedArticles(
    projectId: string,
    articles: readonly RetainedArticleInput[],
    now: string,
    cutoff: string,
  ): Promise<void> {
    const db = await this.executorFactory();
    await db.executeBatch([...upsertStatements(projectId, articles, now), pruneStatement(projectId, cutoff)]);
  }

  async pruneRetainedArticlesBefore(projectId: string, cutoff: string): Promise<void> {
    const db = await this.executorFactory();
    const { query, bindValues } = pruneStatement(projectId, cutoff);
    await db.execute(query, bindValues);
  }
}

export const newsArticleRepository = new NewsArticleRepository();
