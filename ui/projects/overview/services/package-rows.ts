// The rows an import writes, one table at a time: fixed column lists (never
// names taken from the package's keys), each value read from the record field
// of the same name in camel case and bound, JSON columns written as JSON text,
// flags as 0 or 1, and a fallback for the required columns a damaged package may
// lack. Every write is a plain INSERT: an id that already exists fails the
// import instead of taking over another project's row.
import type { BatchStatement, BindValue, JsonObject } from "../../../data";
import { scqaTextFields } from "../../../data";

export interface TableSpec {
  table: string;
  columns: readonly string[];
  json?: Readonly<Record<string, "[]" | "{}">>;
  flags?: readonly string[];
  // Required columns and the value a record without them gets ("now": the import time).
  required?: Readonly<Record<string, BindValue | "now">>;
}

// Asked for every column of every row of a package: each name is worked out once.
const camelNames = new Map<string, string>();
const camelOf = (column: string) => {
  let name = camelNames.get(column);
  if (name === undefined) {
    name = column.replace(/_([a-z])/g, (_, letter: string) => letter.toUpperCase());
    camelNames.set(column, name);
  }
  return name;
};
const stamps = { created_at: "now", updated_at: "now" } as const;
const snake = (field: string) => field.replace(/[A-Z]/g, (letter) => `_${letter.toLowerCase()}`);

export const tables = {
  notes: {
    table: "notes",
    columns: ["content", "created_at", "id", "metadata", "project_id", "title", "updated_at"],
    json: { metadata: "{}" },
    required: { ...stamps, content: "", title: "Untitled" },
  },
  documents: {
    table: "documents",
    columns: [
      "created_at",
      "extracted_text",
      "file_path",
      "id",
      "kind",
      "mime_type",
      "name",
      "project_id",
      "summary",
      "updated_at",
    ],
    required: {
      ...stamps,
      extracted_text: "",
      file_path: "",
      kind: "txt",
      mime_type: "application/octet-stream",
      name: "Untitled",
      summary: "",
    },
  },
  frameworkTemplates: {
    table: "framework_templates",
    columns: ["created_at", "description", "id", "is_builtin", "name", "schema", "updated_at"],
    json: { schema: "{}" },
    flags: ["is_builtin"],
    required: { ...stamps, description: "", name: "Framework" },
  },
  frameworkInstances: {
    table: "framework_instances",
    columns: ["created_at", "id", "note_id", "project_id", "template_id", "title", "updated_at"],
    required: { ...stamps, title: "" },
  },
  frameworkSections: {
    table: "framework_sections",
    columns: ["content", "created_at", "id", "instance_id", "metadata", "section_key", "sort_order", "updated_at"],
    json: { metadata: "{}" },
    required: { ...stamps, content: "", sort_order: 0 },
  },
  scqaEntries: {
    table: "scqa_entries",
    columns: ["id", "project_id", "framework_instance_id", "created_at", "updated_at", ...scqaTextFields.map(snake)],
    required: { ...stamps },
  },
  tasks: {
    table: "tasks",
    columns: [
      "completed_at",
      "created_at",
      "description",
      "due_date",
      "effort_points",
      "group_field",
      "id",
      "impact_score",
      "metadata",
      "owner",
      "parent_id",
      "priority",
      "project_id",
      "sort_order",
      "start_date",
      "status",
      "title",
      "updated_at",
    ],
    json: { metadata: "{}" },
    required: {
      ...stamps,
      description: "",
      group_field: "",
      owner: "",
      priority: "medium",
      sort_order: 0,
      status: "todo",
      title: "Untitled",
    },
  },
  tags: { table: "tags", columns: ["id", "name", "color"] },
  assignees: { table: "task_assignees", columns: ["id", "name", "role", "task_id"], required: { role: "responsible" } },
  dependencies: {
    table: "task_dependencies",
    columns: ["dependency_type", "id", "predecessor_id", "successor_id"],
    required: { dependency_type: "finish_to_start" },
  },
  taskTags: { table: "task_tags", columns: ["tag_id", "task_id"] },
  newsArticles: {
    table: "news_articles",
    columns: [
      "article_id",
      "article_key",
      "author",
      "feed_title",
      "feed_url",
      "first_fetched_at",
      "id",
      "last_seen_at",
      "link",
      "project_id",
      "published_at",
      "summary",
      "title",
    ],
    required: {
      feed_title: "",
      feed_url: "",
      first_fetched_at: "now",
      last_seen_at: "now",
      link: "",
      summary: "",
      title: "",
    },
  },
  sessions: {
    table: "meeting_note_sessions",
    columns: ["created_at", "id", "project_id", "title", "updated_at"],
    required: { ...stamps, title: "Meeting" },
  },
  transcripts: {
    table: "meeting_note_transcripts",
    columns: [
      "audio_path",
      "generated_action_items",
      "has_actions_generated",
      "has_summary_generated",
      "has_transcript_processing_completed",
      "identify_speakers_enabled",
      "live_transcription_enabled",
      "raw_segments",
      "raw_transcript_started_at",
      "refined_transcript",
      "selected_transcription_model",
      "session_id",
      "structured_summary_sections",
      "updated_at",
    ],
    json: { generated_action_items: "[]", raw_segments: "[]", structured_summary_sections: "{}" },
    flags: [
      "has_actions_generated",
      "has_summary_generated",
      "has_transcript_processing_completed",
      "identify_speakers_enabled",
      "live_transcription_enabled",
    ],
    required: { refined_transcript: "", updated_at: "now" },
  },
  profiles: {
    table: "progression_profiles",
    columns: [
      "active_boosts",
      "created_at",
      "current_xp",
      "id",
      "last_activity_at",
      "legacy_stats",
      "level",
      "lifetime_xp",
      "momentum_points",
      "prestige",
      "project_id",
      "scope",
      "scope_id",
      "streak_days",
      "sub_rank",
      "title",
      "unlocked_reward_ids",
      "updated_at",
    ],
    json: { active_boosts: "{}", legacy_stats: "{}", unlocked_reward_ids: "[]" },
    required: {
      ...stamps,
      current_xp: 0,
      level: 1,
      lifetime_xp: 0,
      momentum_points: 0,
      prestige: 0,
      streak_days: 0,
      sub_rank: 1,
      title: "",
    },
  },
  events: {
    table: "progression_events",
    columns: [
      "action",
      "awarded_points",
      "awarded_xp",
      "base_xp",
      "blocked_reason",
      "created_at",
      "entity_id",
      "fingerprint",
      "id",
      "metadata",
      "modifiers",
      "occurred_at",
      "project_id",
      "scope",
      "scope_id",
      "status",
    ],
    json: { metadata: "{}", modifiers: "[]" },
    required: {
      awarded_points: 0,
      awarded_xp: 0,
      base_xp: 0,
      created_at: "now",
      occurred_at: "now",
      status: "awarded",
    },
  },
  cycles: {
    table: "project_progression_cycles",
    columns: [
      "completed_at",
      "event_type",
      "id",
      "level",
      "lifetime_xp",
      "momentum_points",
      "prestige",
      "profile_scope_id",
      "project_id",
      "snapshot",
    ],
    json: { snapshot: "{}" },
    required: { completed_at: "now", level: 1, lifetime_xp: 0, momentum_points: 0, prestige: 0 },
  },
} satisfies Record<string, TableSpec>;

function bindValueOf(spec: TableSpec, column: string, value: unknown, now: string): BindValue {
  const emptyJson = spec.json?.[column];
  if (emptyJson) {
    if (value === undefined || value === null) return emptyJson;
    return typeof value === "string" ? value : JSON.stringify(value);
  }
  if (spec.flags?.includes(column)) return value === true || value === 1 ? 1 : 0;
  if (value === undefined || value === null) {
    const fallback = spec.required?.[column];
    return fallback === undefined ? null : fallback === "now" ? now : fallback;
  }
  if (typeof value === "string" || typeof value === "number") return value;
  if (typeof value === "boolean") return value ? 1 : 0;
  return JSON.stringify(value);
}

// One INSERT of `record` into the table the row layout names; `set` gives columns their value
// outright (ids remapped, the target project).
export function insertRow(
  spec: TableSpec,
  record: JsonObject,
  set: Record<string, BindValue> = {},
  now = new Date().toISOString(),
): BatchStatement {
  const values = spec.columns.map((column) =>
    column in set ? set[column]! : bindValueOf(spec, column, record[camelOf(column)], now),
  );
  const placeholders = spec.columns.map((_, index) => `$${index + 1}`).join(", ");
  return {
    query: `INSERT INTO ${spec.table} (${spec.columns.join(", ")}) VALUES (${placeholders})`,
    bindValues: values,
  };
}
