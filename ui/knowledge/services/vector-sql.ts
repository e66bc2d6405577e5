// The statements of the knowledge vector index. The vec0 table partitions its
// vectors by project and keeps the source type beside them, so a KNN search
// filters inside the index: one project's search never comes back short
// because another project holds nearer chunks. KNN queries use `k = ?` (the
// LIMIT form needs a newer SQLite).
export const createChunkMap = `CREATE TABLE IF NOT EXISTS knowledge_chunk_map (
  id TEXT PRIMARY KEY,
  project_id TEXT NOT NULL,
  source_type TEXT NOT NULL,
  source_id TEXT NOT NULL,
  title TEXT NOT NULL,
  snippet TEXT NOT NULL,
  chunk_index INTEGER NOT NULL DEFAULT 0,
  updated_at TEXT NOT NULL DEFAULT (datetime('now'))
)`;
export const createChunkMapProjectIndex =
  "CREATE INDEX IF NOT EXISTS idx_knowledge_chunk_map_project ON knowledge_chunk_map (project_id)";
export const createChunkMapSourceIndex =
  "CREATE INDEX IF NOT EXISTS idx_knowledge_chunk_map_source ON knowledge_chunk_map (source_type, source_id)";
export const createVectorConfig =
  "CREATE TABLE IF NOT EXISTS knowledge_vector_config (id INTEGER PRIMARY KEY CHECK (id = 1), dimensions INTEGER NOT NULL)";

export const minDimensions = 16;
export const maxDimensions = 4096;

// The dimension is written into the DDL, so it is checked to be a whole number
// in range first; nothing else reaches the statement's text.
export function createChunkVectors(dimensions: number): string {
  if (!Number.isInteger(dimensions) || dimensions < minDimensions || dimensions > maxDimensions)
    throw new Error(`Invalid embedding dimensions: ${String(dimensions)}`);
  return `CREATE VIRTUAL TABLE IF NOT EXISTS knowledge_chunk_vec USING vec0(
  chunk_id TEXT PRIMARY KEY,
  project_id TEXT partition key,
  source_type TEXT,
  embedding float[${dimensions}]
)`;
}

export const vectorTableSql = "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'knowledge_chunk_vec'";

export const upsertChunkRow = `INSERT INTO knowledge_chunk_map (id, project_id, source_type, source_id, title, snippet, chunk_index, updated_at)
VALUES ($1, $2, $3, $4, $5, $6, $7, datetime('now'))
ON CONFLICT(id) DO UPDATE SET project_id = excluded.project_id, source_type = excluded.source_type,
  source_id = excluded.source_id, title = excluded.title, snippet = excluded.snippet,
  chunk_index = excluded.chunk_index, updated_at = datetime('now')`;

// The nearest chunks of one project, optionally of one source type.
export function knnSql(withSourceType: boolean): string {
  return `WITH nearest AS (
  SELECT chunk_id, distance FROM knowledge_chunk_vec
   WHERE embedding MATCH $1 AND k = $2 AND project_id = $3${withSourceType ? " AND source_type = $4" : ""}
)
SELECT m.id, m.source_type, m.source_id, m.title, m.snippet, nearest.distance
  FROM nearest JOIN knowledge_chunk_map m ON m.id = nearest.chunk_id
 ORDER BY nearest.distance ASC`;
}

// A value matched literally inside a LIKE pattern with ESCAPE '\'.
export function escapeLike(value: string): string {
  return value.replace(/[\\%_]/g, (char) => `\\${char}`);
}

// Vectors travel as JSON text rounded to six decimals.
export function vectorJson(vector: readonly number[]): string {
  return `[${vector.map((value) => String(Number(value.toFixed(6)))).join(",")}]`;
}
