// The progression actions that appear in history, each with the action,
// category, entity type, importance and label its entries take. Every other
// progression action stays out of history; the daily touch and the streak
// awards never appear.
import type { HistoryAction, HistoryCategory, HistoryImportance } from "../../stores/history-types";

export interface ProgressionHistoryKind {
  action: HistoryAction;
  category: HistoryCategory;
  entityType: string;
  importance: HistoryImportance;
  label: string;
}

type Row = [HistoryAction, HistoryCategory, string, HistoryImportance, string];

// A table: one line per progression action.
const rows: Record<string, Row> = {
  analysis_generated: ["created", "generate", "planning", "major", "Analysis generated"],
  analysis_source_reviewed: ["accessed", "review", "planning", "normal", "Analysis source reviewed"],
  artifact_created: ["created", "create", "artifact", "major", "Artifact created"],
  artifact_exported: ["accessed", "export", "artifact", "major", "Artifact exported"],
  artifact_reordered: ["updated", "move", "artifact", "normal", "Artifact reordered"],
  artifact_updated: ["updated", "update", "artifact", "normal", "Artifact updated"],
  artifact_view_configured: ["updated", "update", "artifact", "normal", "Artifact view configured"],
  dashboard_card_added: ["created", "create", "dashboard", "normal", "Dashboard card added"],
  dashboard_customized: ["updated", "update", "dashboard", "normal", "Dashboard customized"],
  dashboard_stack_created: ["created", "create", "dashboard", "major", "Dashboard stack created"],
  document_added: ["created", "create", "document", "major", "Document added"],
  framework_created: ["created", "create", "framework", "major", "Framework created"],
  knowledge_item_reviewed: ["accessed", "review", "document", "normal", "Knowledge item reviewed"],
  knowledge_search_performed: ["accessed", "search", "document", "normal", "Knowledge search performed"],
  meeting_logged: ["created", "create", "meeting", "major", "Meeting logged"],
  meeting_summary_generated: ["created", "generate", "meeting", "major", "Meeting summary generated"],
  meeting_transcribed: ["created", "generate", "meeting", "major", "Meeting transcribed"],
  mission_completed: ["accessed", "complete", "project", "major", "Mission completed"],
  news_article_saved: ["created", "create", "news", "normal", "News article saved"],
  news_feed_reviewed: ["accessed", "review", "news", "normal", "News feed reviewed"],
  news_feed_source_added: ["created", "create", "news", "major", "News feed source added"],
  news_keywords_generated: ["created", "generate", "news", "major", "News keywords generated"],
  note_created: ["created", "create", "note", "major", "Note created"],
  note_updated: ["updated", "update", "note", "normal", "Note updated"],
  planning_exported: ["accessed", "export", "planning", "major", "Strategy exported"],
  planning_framework_reviewed: ["accessed", "review", "framework", "normal", "Strategy framework reviewed"],
  planning_narrative_updated: ["updated", "update", "planning", "normal", "Strategy narrative updated"],
  planning_review: ["accessed", "review", "planning", "normal", "Strategy reviewed"],
  planning_section_reviewed: ["accessed", "review", "planning", "normal", "Strategy section reviewed"],
  planning_snapshot_created: ["created", "create", "planning", "major", "Strategy snapshot created"],
  progress_note_reviewed: ["accessed", "review", "planning", "normal", "Progress note reviewed"],
  progress_notes_generated: ["created", "generate", "planning", "major", "Progress notes generated"],
  project_completed: ["updated", "complete", "project", "major", "Project completed"],
  project_created: ["created", "create", "project", "major", "Project created"],
  recommendation_reviewed: ["accessed", "review", "recommendation", "normal", "Recommendation reviewed"],
  recommendations_generated: ["created", "generate", "recommendation", "major", "Recommendations generated"],
  risk_reduced: ["updated", "risk", "risk", "major", "Risk reduced"],
  task_completed: ["updated", "complete", "task", "major", "Task completed"],
  task_created: ["created", "create", "task", "normal", "Task created"],
  tasks_generated: ["created", "generate", "task", "major", "Tasks generated"],
  trend_fetched: ["accessed", "search", "trend", "normal", "Trend fetched"],
  trend_keyword_added: ["created", "create", "trend", "normal", "Trend keyword added"],
  work_item_moved: ["updated", "move", "task", "normal", "Work item moved"],
};

const excludedActions = new Set(["daily_touch", "streak_3", "streak_7", "streak_30"]);

export function progressionHistoryKind(action: string): ProgressionHistoryKind | null {
  if (excludedActions.has(action) || !Object.hasOwn(rows, action)) return null;
  const [historyAction, category, entityType, importance, label] = rows[action]!;
  return { action: historyAction, category, entityType, importance, label };
}
