// The one vector index of the front end: notes and documents (and planning
// sections) cut into chunks, each chunk a row of `knowledge_chunk_map` and a
// vector of `knowledge_chunk_vec`, built by the index itself in the workspace
// database. Fingerprints and known chunk ids are kept for the run only; after
// a reload the map table tells which chunks a source has.
//
// A source any of whose chunks fell back to the hash embedding keeps a
// fingerprint marked as such, and is embedded again once the provider answers
// again, so hash vectors do not stay mixed with provider vectors.
import { isDesktopShell } from "../../bridge";
import {
  SettingsService,
  getWorkspaceDbExecutor,
  normalizeVectorDatabaseSettings,
  type BatchStatement,
  type Document,
  type FrameworkBundle,
  type Note,
  type ScqaEntry,
  type VectorDatabaseSettings,
  type WorkspaceDbExecutor,
  flattenSectionFields,
  scqaSectionGroups,
} from "../../data";
import { chunkKnowledgeText } from "./chunking";
import {
  computeEmbedding,
  computeEmbeddings,
  embeddingProviderAnswers,
  localHashEmbedding,
  type Embedding,
  type EmbeddingOptions,
} from "./embeddings";
import { normalizeWhitespace, pageAt, stripPageMarkers } from "./knowledge-text";
import {
  createChunkMap,
  createChunkMapProjectIndex,
  createChunkMapSourceIndex,
  createChunkVectors,
  createVectorConfig,
  escapeLike,
  knnSql,
  upsertChunkRow,
  vectorJson,
  vectorTableSql,
} from "./vector-sql";
import type {
  KnowledgeChatFilters,
  KnowledgeChatMatch,
  KnowledgePlanningMatch,
  KnowledgeSearch,
  KnowledgeSourceType,
} from "../../workspace/knowledge-search";

export type { KnowledgeChatMatch, KnowledgePlanningMatch, KnowledgeSourceType };

export interface KnowledgeSource {
  projectId: string;
  sourceId: string;
  sourceType: KnowledgeSourceType;
  title: string;
  text: string;
}

export interface KnowledgeChunk {
  chunkId: string;
  chunkIndex: number;
  snippet: string;
  sourceId: string;
  sourceType: KnowledgeSourceType;
  title: string;
}

export interface KnowledgeSearchResult {
  id: string;
  sourceType: "note" | "document";
  title: string;
  snippet: string;
  sourceLabel: "Note" | "Document";
  anchor: { page?: number; query: string };
}

export interface EmbeddingConfig {
  settings: VectorDatabaseSettings;
  dimensions: number;
  batchSize: number;
}

interface NearRow {
  id: string;
  source_type: string;
  source_id: string;
  title: string;
  snippet: string;
  distance: number;
  [key: string]: string | number | null;
}

interface Fingerprint {
  text: string;
  fellBack: boolean;
}

export const pageSearchNeighbours = 72;

export function noteSource(note: Note): KnowledgeSource | null {
  if (!note.projectId) return null;
  return {
    projectId: note.projectId,
    sourceId: note.id,
    sourceType: "note",
    title: note.title,
    text: `${note.title}\n${note.content}`,
  };
}

export function documentSource(document: Document): KnowledgeSource {
  return {
    projectId: document.projectId,
    sourceId: document.id,
    sourceType: "document",
    title: document.name,
    text: `${document.name}\n${document.extractedText}\n${document.summary}`,
  };
}

// The planning sources of a project: every filled section of its frameworks,
// labelled by the template's field definitions, and every filled SCQA field
// (the notes fields left out) under the section key "scqa." and the field key.
export function planningSources(
  projectId: string,
  frameworks: readonly FrameworkBundle[],
  scqaEntries: readonly ScqaEntry[],
): KnowledgeSource[] {
  const sources: KnowledgeSource[] = [];
  const add = (instanceId: string, sectionKey: string, instanceTitle: string, label: string, content: string) => {
    if (!content.trim()) return;
    sources.push({
      projectId,
      sourceId: `${instanceId}:${sectionKey}`,
      sourceType: "planning",
      title: `${instanceTitle} — ${label || sectionKey}`,
      text: `${label || sectionKey}\n${content}`,
    });
  };
  for (const { instance, template, sections } of frameworks) {
    const labels = new Map(
      flattenSectionFields(template.schema?.sections ?? []).map((field) => [field.key, field.label]),
    );
    for (const section of sections)
      add(instance.id, section.sectionKey, instance.title, labels.get(section.sectionKey) ?? "", section.content);
  }
  const instances = new Map(frameworks.map(({ instance }) => [instance.id, instance]));
  for (const entry of scqaEntries) {
    const instanceId = entry.frameworkInstanceId || entry.id;
    const title = instances.get(instanceId)?.title || "SCQA";
    for (const group of scqaSectionGroups) {
      for (const field of group.fields)
        add(instanceId, `scqa.${field.key}`, title, field.label, entry[field.key] ?? "");
    }
  }
  return sources;
}

export function buildChunks(source: KnowledgeSource): KnowledgeChunk[] {
  return chunkKnowledgeText(source.text).map((snippet, chunkIndex) => ({
    chunkId: `${source.sourceType}:${source.sourceId}:${chunkIndex}`,
    chunkIndex,
    snippet,
    sourceId: source.sourceId,
    sourceType: source.sourceType,
    title: source.title,
  }));
}

const sourceKey = (projectId: string, type: string, id: string) => `${projectId}:${type}:${id}`;

export interface IndexRun {
  config(): Promise<EmbeddingConfig | null>;
  options(): Promise<EmbeddingOptions>;
}

export interface KnowledgeVectorIndexDeps {
  executor?: () => Promise<WorkspaceDbExecutor>;
  readSettings?: () => Promise<VectorDatabaseSettings>;
  readEmbeddingOptions?: () => Promise<EmbeddingOptions>;
  desktop?: () => boolean;
}

async function assistantEmbeddingOptions(): Promise<EmbeddingOptions> {
  try {
    const settings = await new SettingsService().getAssistantSettings();
    return { openAiApiKey: settings.apiKeys.openai ?? "", ollamaBaseUrl: settings.ollamaBaseUrl };
  } catch {
    return {};
  }
}

async function embedBatch(
  texts: readonly string[],
  config: EmbeddingConfig,
  options: EmbeddingOptions,
): Promise<Embedding[]> {
  try {
    return await computeEmbeddings(texts, config.dimensions, options, config.settings);
  } catch {
    return texts.map((text) => ({
      vector: localHashEmbedding(text, config.dimensions),
      provider: "local",
      fellBack: true,
    }));
  }
}

// Batches asked for at once: Ollama answers several requests side by side (and
// queues the rest), OpenAI limits requests per minute rather than per
// connection, so a long document's batches need not wait for one another.
const batchesInFlight = 4;

// One vector per text, in order, the texts sent in the configured batches.
async function embedInBatches(
  texts: readonly string[],
  config: EmbeddingConfig,
  options: EmbeddingOptions,
): Promise<Embedding[]> {
  const batches: string[][] = [];
  for (let start = 0; start < texts.length; start += config.batchSize)
    batches.push(texts.slice(start, start + config.batchSize));
  const answers: Embedding[][] = new Array(batches.length);
  let next = 0;
  const sender = async () => {
    while (next < batches.length) {
      const at = next++;
      answers[at] = await embedBatch(batches[at]!, config, options);
    }
  };
  await Promise.all(Array.from({ length: Math.min(batchesInFlight, batches.length) }, sender));
  return answers.flat();
}

function chunkStatements(projectId: string, chunk: KnowledgeChunk, vector: readonly number[]): BatchStatement[] {
  return [
    {
      query: upsertChunkRow,
      bindValues: [
        chunk.chunkId,
        projectId,
        chunk.sourceType,
        chunk.sourceId,
        chunk.title,
        chunk.snippet,
        chunk.chunkIndex,
      ],
    },
    { query: "DELETE FROM knowledge_chunk_vec WHERE chunk_id = $1", bindValues: [chunk.chunkId] },
    {
      query: "INSERT INTO knowledge_chunk_vec (chunk_id, project_id, source_type, embedding) VALUES ($1, $2, $3, $4)",
      bindValues: [chunk.chunkId, projectId, chunk.sourceType, vectorJson(vector)],
    },
  ];
}

export class KnowledgeVectorIndex implements KnowledgeSearch {
  private enabled = false;
  private initialization: Promise<boolean> | null = null;
  private initializedDimensions: number | null = null;
  private readonly knownChunkIdsBySource = new Map<string, Set<string>>();
  private readonly sourceFingerprint = new Map<string, Fingerprint>();
  private readonly upserting = new Map<string, Promise<void>>();
  private readonly deps: Required<KnowledgeVectorIndexDeps>;

  constructor(deps: KnowledgeVectorIndexDeps = {}) {
    this.deps = {
      executor: deps.executor ?? getWorkspaceDbExecutor,
      readSettings:
        deps.readSettings ??
        (async () => {
          try {
            return await new SettingsService().getVectorDatabaseSettings();
          } catch {
            return normalizeVectorDatabaseSettings(null);
          }
        }),
      readEmbeddingOptions: deps.readEmbeddingOptions ?? assistantEmbeddingOptions,
      desktop: deps.desktop ?? isDesktopShell,
    };
  }

  getDatabase(): Promise<WorkspaceDbExecutor> {
    return this.deps.executor();
  }

  async getEmbeddingConfig(): Promise<EmbeddingConfig> {
    const settings = await this.deps.readSettings();
    return {
      settings,
      dimensions: Math.max(16, Math.round(settings.embeddingDimensions)),
      batchSize: Math.max(1, Math.round(settings.embeddingBatchSize)),
    };
  }

  // Forgets every fingerprint so the next upsert of each source embeds it again.
  forgetFingerprints(): void {
    this.sourceFingerprint.clear();
  }

  // `config`, when the caller has just read it, saves reading the settings again.
  async ensureReady(config?: EmbeddingConfig): Promise<boolean> {
    if (!this.deps.desktop()) return false;
    const { dimensions } = config ?? (await this.getEmbeddingConfig());
    if (this.initializedDimensions !== null && this.initializedDimensions !== dimensions) {
      this.initialization = null;
      this.initializedDimensions = null;
      this.enabled = false;
      this.knownChunkIdsBySource.clear();
      this.sourceFingerprint.clear();
    }
    this.initialization ??= this.initialize(dimensions);
    return this.initialization;
  }

  // The configuration, read once for a whole call, when the index can be used.
  private async readyConfig(): Promise<EmbeddingConfig | null> {
    if (!this.deps.desktop()) return null;
    const config = await this.getEmbeddingConfig();
    return (await this.ensureReady(config)) ? config : null;
  }

  // What one pass over many sources reads at most once: the configuration (with
  // the index made ready for it) and the embedding options, each only when a
  // source first needs it.
  private indexRun(options?: EmbeddingOptions): IndexRun {
    let config: Promise<EmbeddingConfig | null> | undefined;
    let embeddingOptions: Promise<EmbeddingOptions> | undefined;
    return {
      config: () => (config ??= this.readyConfig()),
      options: () => (embeddingOptions ??= options ? Promise.resolve(options) : this.deps.readEmbeddingOptions()),
    };
  }

  private async initialize(dimensions: number): Promise<boolean> {
    try {
      const db = await this.getDatabase();
      await db.execute(createChunkMap);
      await db.execute(createChunkMapProjectIndex);
      await db.execute(createChunkMapSourceIndex);
      await db.execute(createVectorConfig);
      const config = await db.select<{ dimensions: number }>(
        "SELECT dimensions FROM knowledge_vector_config WHERE id = 1",
      );
      const table = await db.select<{ sql: string }>(vectorTableSql);
      const stored = config[0]?.dimensions;
      // A table of other dimensions, or one built without the project partition,
      // is rebuilt empty; its sources are indexed again when next upserted.
      const outdated = table[0] && !/partition key/i.test(String(table[0].sql));
      if ((stored !== undefined && stored !== dimensions) || outdated) {
        await db.execute("DROP TABLE IF EXISTS knowledge_chunk_vec");
        await db.execute("DELETE FROM knowledge_chunk_map");
      }
      await db.execute(createChunkVectors(dimensions));
      await db.execute(
        "INSERT INTO knowledge_vector_config (id, dimensions) VALUES (1, $1) ON CONFLICT(id) DO UPDATE SET dimensions = excluded.dimensions",
        [dimensions],
      );
      this.initializedDimensions = dimensions;
      this.enabled = true;
    } catch (error) {
      this.initializedDimensions = dimensions;
      this.enabled = false;
      console.warn("sqlite-vec is not available. Falling back to keyword-only search.", error);
    }
    return this.enabled;
  }

  async upsertNote(note: Note, options?: EmbeddingOptions): Promise<void> {
    const source = noteSource(note);
    if (source) await this.upsertSource(source, options);
  }

  async upsertDocument(document: Document, options?: EmbeddingOptions, run?: IndexRun): Promise<void> {
    await this.upsertSource(documentSource(document), options, run);
  }

  // A run whose configuration and embedding options are read from now on, for
  // an upsert the caller will make soon (an upload whose text is being read).
  prepareRun(options?: EmbeddingOptions): IndexRun {
    const run = this.indexRun(options);
    // A failure shows where the upsert asks for them.
    run.config().catch(() => undefined);
    run.options().catch(() => undefined);
    return run;
  }

  async deleteNote(note: Pick<Note, "id">): Promise<void> {
    await this.deleteSource("note", note.id);
  }

  async deleteDocument(document: Pick<Document, "id">): Promise<void> {
    await this.deleteSource("document", document.id);
  }

  // Upserts of one source run one after another: a search typed while a large
  // upload is still being indexed found no fingerprint yet and embedded the
  // whole document again, once per keystroke. Queued behind the first, each
  // later one finds its fingerprint and stops.
  async upsertSource(source: KnowledgeSource, options?: EmbeddingOptions, run?: IndexRun): Promise<void> {
    if (!source.projectId) return;
    const key = sourceKey(source.projectId, source.sourceType, source.sourceId);
    const previous = this.upserting.get(key);
    const current = (previous ?? Promise.resolve())
      .catch(() => undefined)
      .then(() => this.upsertSourceNow(source, key, run ?? this.indexRun(options)));
    this.upserting.set(key, current);
    try {
      await current;
    } finally {
      if (this.upserting.get(key) === current) this.upserting.delete(key);
    }
  }

  // A source whose text this run of the program has indexed already is
  // skipped before anything is read: no settings, no key, no SQL.
  private async upsertSourceNow(source: KnowledgeSource, key: string, run: IndexRun): Promise<void> {
    const normalized = normalizeWhitespace(source.text);
    const fingerprint = `${source.title}\n${normalized}`;
    const known = this.sourceFingerprint.get(key);
    if (known?.text === fingerprint && !known.fellBack) return;
    const config = await run.config();
    if (!config) return;
    const embeddingOptions = await run.options();
    // The index may have been rebuilt for other dimensions meanwhile.
    const stillKnown = this.sourceFingerprint.get(key);
    if (stillKnown?.text === fingerprint) {
      // Hash vectors of a source that fell back stay until the provider answers
      // again; embedding it anew before that would only give the same ones.
      if (!stillKnown.fellBack) return;
      if (!(await embeddingProviderAnswers(config.settings, config.dimensions, embeddingOptions))) return;
    }
    this.sourceFingerprint.delete(key);
    const chunks = buildChunks(source);

    const db = await this.getDatabase();
    let knownIds = this.knownChunkIdsBySource.get(key);
    if (!knownIds) {
      const rows = await db.select<{ id: string }>(
        "SELECT id FROM knowledge_chunk_map WHERE source_type = $1 AND source_id = $2",
        [source.sourceType, source.sourceId],
      );
      knownIds = new Set(rows.map((row) => String(row.id)));
    }
    const newIds = new Set(chunks.map((chunk) => chunk.chunkId));
    // The source's rows change in one transaction: old chunks out, every
    // chunk's row and vector in, so a search never sees half a source.
    const statements: BatchStatement[] = [];
    for (const id of knownIds) {
      if (newIds.has(id)) continue;
      statements.push({ query: "DELETE FROM knowledge_chunk_map WHERE id = $1", bindValues: [id] });
      statements.push({ query: "DELETE FROM knowledge_chunk_vec WHERE chunk_id = $1", bindValues: [id] });
    }
    this.knownChunkIdsBySource.delete(key);
    const embeddings = await embedInBatches(
      chunks.map((chunk) => chunk.snippet),
      config,
      embeddingOptions,
    );
    const fellBack = embeddings.some((embedding) => embedding.fellBack);
    chunks.forEach((chunk, index) =>
      statements.push(...chunkStatements(source.projectId, chunk, embeddings[index]!.vector)),
    );
    await db.executeBatch(statements);
    this.knownChunkIdsBySource.set(key, newIds);
    this.sourceFingerprint.set(key, { text: fingerprint, fellBack });
  }

  async deleteSource(sourceType: KnowledgeSourceType, sourceId: string): Promise<void> {
    if (!(await this.ensureReady())) return;
    const db = await this.getDatabase();
    await db.execute(
      "DELETE FROM knowledge_chunk_vec WHERE chunk_id IN (SELECT id FROM knowledge_chunk_map WHERE source_type = $1 AND source_id = $2)",
      [sourceType, sourceId],
    );
    await db.execute("DELETE FROM knowledge_chunk_map WHERE source_type = $1 AND source_id = $2", [
      sourceType,
      sourceId,
    ]);
    this.forgetCached((key) => key.endsWith(`:${sourceType}:${sourceId}`));
  }

  // Removes every chunk of a project (used when the project itself goes).
  async deleteProject(projectId: string): Promise<void> {
    if (!(await this.ensureReady())) return;
    const db = await this.getDatabase();
    await db.execute("DELETE FROM knowledge_chunk_vec WHERE project_id = $1", [projectId]);
    await db.execute("DELETE FROM knowledge_chunk_map WHERE project_id = $1", [projectId]);
    this.forgetCached((key) => key.startsWith(`${projectId}:`));
  }

  private forgetCached(matches: (key: string) => boolean): void {
    for (const map of [this.knownChunkIdsBySource, this.sourceFingerprint]) {
      for (const key of [...map.keys()]) if (matches(key)) map.delete(key);
    }
  }

  // Indexes the project's notes and documents and removes the chunks of every
  // note or document of the project that is no longer among them, as the map
  // table (not this run's memory) records them.
  async syncProject(
    projectId: string,
    notes: readonly Note[],
    documents: readonly Document[],
    options?: EmbeddingOptions,
  ): Promise<void> {
    const run = this.indexRun(options);
    if (!(await run.config())) return;
    const present = new Set<string>();
    for (const note of notes) {
      if (!note.projectId) continue;
      const source = noteSource(note);
      if (source) await this.upsertSource(source, options, run);
      present.add(`note:${note.id}`);
    }
    for (const document of documents) {
      await this.upsertSource(documentSource(document), options, run);
      present.add(`document:${document.id}`);
    }
    await this.removeAbsentSources(projectId, ["note", "document"], present);
  }

  // Indexes the project's filled planning sections and removes the chunks of
  // every planning source of the project that is no longer among them.
  async syncProjectPlanning(
    projectId: string,
    frameworks: readonly FrameworkBundle[],
    scqaEntries: readonly ScqaEntry[],
    options?: EmbeddingOptions,
  ): Promise<void> {
    const run = this.indexRun(options);
    if (!(await run.config())) return;
    const present = new Set<string>();
    for (const source of planningSources(projectId, frameworks, scqaEntries)) {
      await this.upsertSource(source, options, run);
      present.add(`planning:${source.sourceId}`);
    }
    await this.removeAbsentSources(projectId, ["planning"], present);
  }

  async removeAbsentSources(
    projectId: string,
    types: readonly KnowledgeSourceType[],
    present: ReadonlySet<string>,
  ): Promise<void> {
    const db = await this.getDatabase();
    const rows = await db.select<{ source_type: string; source_id: string }>(
      "SELECT DISTINCT source_type, source_id FROM knowledge_chunk_map WHERE project_id = $1",
      [projectId],
    );
    for (const row of rows) {
      const type = String(row.source_type) as KnowledgeSourceType;
      if (!types.includes(type) || present.has(`${type}:${row.source_id}`)) continue;
      await this.deleteSource(type, String(row.source_id));
    }
  }

  async computeQueryEmbedding(query: string, options?: EmbeddingOptions, known?: EmbeddingConfig): Promise<number[]> {
    const config = known ?? (await this.getEmbeddingConfig());
    try {
      return (
        await computeEmbedding(
          query,
          config.dimensions,
          options ?? (await this.deps.readEmbeddingOptions()),
          config.settings,
        )
      ).vector;
    } catch {
      return localHashEmbedding(query, config.dimensions);
    }
  }

  async runVectorSearch(
    projectId: string,
    query: string,
    k: number,
    options?: EmbeddingOptions,
    sourceType?: KnowledgeSourceType,
    config?: EmbeddingConfig,
  ): Promise<NearRow[]> {
    const vector = await this.computeQueryEmbedding(query, options, config);
    const db = await this.getDatabase();
    const binds = [vectorJson(vector), k, projectId, ...(sourceType ? [sourceType] : [])];
    return db.select<NearRow>(knnSql(Boolean(sourceType)), binds);
  }

  async search(projectId: string, query: string, options?: EmbeddingOptions): Promise<KnowledgeSearchResult[]> {
    const normalized = normalizeWhitespace(query);
    if (!normalized) return [];
    const config = await this.readyConfig();
    if (!config) return [];
    const rows = await this.runVectorSearch(projectId, normalized, pageSearchNeighbours, options, undefined, config);
    const best = new Map<string, NearRow>();
    for (const row of rows) {
      if (row.source_type !== "note" && row.source_type !== "document") continue;
      const key = `${row.source_type}:${row.source_id}`;
      const held = best.get(key);
      if (!held || Number(row.distance) < Number(held.distance)) best.set(key, row);
    }
    return [...best.values()]
      .sort((a, b) => Number(a.distance) - Number(b.distance))
      .map((row) => {
        // The page of the query's first occurrence in the chunk when it occurs
        // there, else the chunk's last page: a chunk spanning two pages must not
        // send a phrase of the first to the second.
        const snippet = String(row.snippet);
        const at = snippet.toLowerCase().indexOf(normalized.toLowerCase());
        const page = pageAt(snippet, at < 0 ? snippet.length : at);
        const isNote = row.source_type === "note";
        return {
          id: String(row.source_id),
          sourceType: isNote ? "note" : "document",
          title: String(row.title),
          snippet: stripPageMarkers(String(row.snippet)).trim(),
          sourceLabel: isNote ? "Note" : "Document",
          anchor: page === undefined ? { query: normalized } : { page, query: normalized },
        };
      });
  }

  async searchForChat(
    projectId: string,
    query: string,
    options?: EmbeddingOptions,
    filters: KnowledgeChatFilters = {},
  ): Promise<KnowledgeChatMatch[]> {
    const normalized = normalizeWhitespace(query);
    if (!normalized) return [];
    const config = await this.readyConfig();
    if (!config) return [];
    const k = Math.max(1, Math.min(filters.maxResults ?? 12, pageSearchNeighbours));
    const ids = (filters.sourceIds ?? []).filter((id) => id.trim() !== "");
    // A list of sources is matched after the search, so more neighbours are
    // asked for to keep k of them.
    const rows = await this.runVectorSearch(
      projectId,
      normalized,
      ids.length ? pageSearchNeighbours : k,
      options,
      filters.sourceType,
      config,
    );
    return rows
      .filter((row) => ids.length === 0 || ids.includes(String(row.source_id)))
      .slice(0, k)
      .map((row) => ({
        id: String(row.source_id),
        title: String(row.title),
        snippet: stripPageMarkers(String(row.snippet)).trim(),
        sourceType: String(row.source_type) as KnowledgeSourceType,
        distance: Number(row.distance),
      }));
  }

  async searchPlanning(
    projectId: string,
    query: string,
    options?: EmbeddingOptions,
    sectionKeys: readonly string[] = [],
  ): Promise<KnowledgePlanningMatch[]> {
    const normalized = normalizeWhitespace(query);
    if (!normalized) return [];
    const config = await this.readyConfig();
    if (!config) return [];
    const keys = [...new Set(sectionKeys.map((key) => key.trim()).filter(Boolean))];
    let rows: NearRow[];
    if (keys.length === 0) rows = await this.runVectorSearch(projectId, normalized, 5, options, "planning", config);
    else {
      const vector = await this.computeQueryEmbedding(normalized, options, config);
      const db = await this.getDatabase();
      const likes = keys.map((_, index) => `m.source_id LIKE $${index + 4} ESCAPE '\\'`).join(" OR ");
      rows = await db.select<NearRow>(
        `WITH nearest AS (
           SELECT chunk_id, distance FROM knowledge_chunk_vec
            WHERE embedding MATCH $1 AND k = $2 AND project_id = $3 AND source_type = 'planning'
         )
         SELECT m.id, m.source_type, m.source_id, m.title, m.snippet, nearest.distance
           FROM nearest JOIN knowledge_chunk_map m ON m.id = nearest.chunk_id
          WHERE ${likes}
          ORDER BY nearest.distance ASC`,
        [vectorJson(vector), pageSearchNeighbours, projectId, ...keys.map((key) => `%:${escapeLike(key)}`)],
      );
      rows = rows.slice(0, 5);
    }
    return rows.map((row) => {
      const sourceId = String(row.source_id);
      const colon = sourceId.indexOf(":");
      const sectionKey = colon < 0 ? "planning" : sourceId.slice(colon + 1);
      const [title, label] = String(row.title).split(" — ");
      return {
        id: sourceId,
        title: title ?? "",
        snippet: stripPageMarkers(String(row.snippet)).trim(),
        sectionKey,
        sectionLabel: label ?? sectionKey,
        distance: Number(row.distance),
      };
    });
  }
}

export const knowledgeVectorIndex = new KnowledgeVectorIndex();
