// Every action that can be recorded: its base XP, its cooldown in minutes (per
// action and entity), its daily cap (awards per local day) and its label.
export interface ProgressionActionRule {
  baseXp: number;
  cooldownMinutes: number;
  dailyCap: number;
  label: string;
}

const rule = (baseXp: number, cooldownMinutes: number, dailyCap: number, label: string): ProgressionActionRule => ({
  baseXp,
  cooldownMinutes,
  dailyCap,
  label,
});

export const progressionActionTable = {
  project_created: rule(30, 5, 20, "Project created"),
  project_completed: rule(250, 60, 10, "Project completed"),
  task_created: rule(15, 1, 200, "Task created"),
  task_completed: rule(45, 5, 150, "Task completed"),
  daily_touch: rule(10, 1440, 1, "Daily touch"),
  streak_3: rule(25, 1440, 1, "3-day streak"),
  streak_7: rule(75, 1440, 1, "7-day streak"),
  streak_30: rule(300, 1440, 1, "30-day streak"),
  meeting_logged: rule(45, 10, 40, "Meeting logged"),
  note_created: rule(35, 5, 60, "Note created"),
  document_added: rule(45, 5, 40, "Document added"),
  framework_created: rule(80, 10, 20, "Framework created"),
  planning_review: rule(45, 15, 30, "Strategy review"),
  planning_narrative_updated: rule(45, 10, 30, "Strategy narrative updated"),
  planning_section_reviewed: rule(40, 10, 35, "Strategy section reviewed"),
  planning_exported: rule(55, 15, 20, "Strategy exported"),
  planning_snapshot_created: rule(60, 20, 20, "Strategy snapshot created"),
  risk_reduced: rule(55, 30, 25, "Risk reduced"),
  recommendation_reviewed: rule(30, 15, 30, "Recommendation reviewed"),
  recommendations_generated: rule(85, 60, 8, "Recommendations generated"),
  trend_keyword_added: rule(20, 1, 20, "Trend keyword added"),
  trend_fetched: rule(35, 10, 30, "Trend fetched"),
  analysis_generated: rule(70, 20, 18, "Analysis generated"),
  analysis_source_reviewed: rule(25, 4, 80, "Analysis source reviewed"),
  news_keywords_generated: rule(55, 30, 12, "News keywords generated"),
  planning_framework_reviewed: rule(35, 12, 35, "Strategy framework reviewed"),
  note_updated: rule(30, 10, 50, "Note updated"),
  knowledge_item_reviewed: rule(20, 8, 60, "Knowledge item reviewed"),
  knowledge_search_performed: rule(15, 5, 40, "Knowledge search performed"),
  meeting_transcribed: rule(65, 20, 20, "Meeting transcribed"),
  meeting_summary_generated: rule(75, 30, 16, "Meeting summary generated"),
  artifact_created: rule(75, 10, 25, "Artifact created"),
  artifact_updated: rule(35, 8, 40, "Artifact updated"),
  artifact_reordered: rule(20, 5, 30, "Artifact reordered"),
  artifact_exported: rule(45, 10, 25, "Artifact exported"),
  artifact_view_configured: rule(25, 5, 35, "Artifact view configured"),
  tasks_generated: rule(70, 30, 16, "Tasks generated"),
  work_item_moved: rule(15, 3, 80, "Work item moved"),
  dashboard_card_added: rule(60, 5, 30, "Dashboard card added"),
  dashboard_stack_created: rule(90, 10, 20, "Dashboard stack created"),
  dashboard_customized: rule(25, 5, 40, "Dashboard customized"),
  news_feed_reviewed: rule(35, 30, 10, "News Feed reviewed"),
  news_feed_source_added: rule(45, 5, 20, "News Feed source added"),
  news_article_saved: rule(30, 5, 35, "News article saved"),
  progress_notes_generated: rule(85, 60, 12, "Progress notes generated"),
  progress_note_reviewed: rule(35, 8, 50, "Progress note reviewed"),
  mission_completed: rule(0, 0, 3, "Mission completed"),
} as const satisfies Record<string, ProgressionActionRule>;

export type ProgressionAction = keyof typeof progressionActionTable;

export function actionRule(action: string): ProgressionActionRule | null {
  return Object.hasOwn(progressionActionTable, action) ? progressionActionTable[action as ProgressionAction] : null;
}
