// The Markdown companions of a data package: readable copies of its JSON for
// people, never read back on import.
import type { Document, Note, Task } from "../../../data";
import type { AssistantThread } from "../../../ai";
import type { PlanningNarrative } from "../../../workspace/planning/planning-types";
import type { PackageInsights } from "./package-snapshot";

const lines = (...parts: string[]) => parts.join("\n");

export const workItemTypeLabel = (task: Task) => (task.metadata.workItemType === "risk" ? "Risk" : "Task");

export const narrativeMarkdown = (narrative: PlanningNarrative) =>
  lines(
    `# ${narrative.title}`,
    "",
    `- Framework ID: ${narrative.frameworkId}`,
    `- Updated: ${narrative.updatedAt}`,
    "",
    narrative.narrative.trim() || narrative.summary.trim() || "No narrative content.",
    "",
  );

export const noteMarkdown = (note: Note) =>
  lines(
    `# ${note.title}`,
    "",
    `- Note ID: ${note.id}`,
    `- Updated: ${note.updatedAt}`,
    "",
    note.content.trim() ? note.content : "No note content.",
    "",
  );

export const documentMarkdown = (document: Document) =>
  lines(
    `# ${document.name}`,
    "",
    `- Document ID: ${document.id}`,
    `- Kind: ${document.kind}`,
    `- MIME type: ${document.mimeType}`,
    `- Updated: ${document.updatedAt}`,
    "",
    "## Summary",
    "",
    document.summary.trim() || "No summary available.",
    "",
    "## Extracted Text",
    "",
    document.extractedText.trim() ? document.extractedText : "No extracted text available.",
    "",
  );

const capitalised = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

export const threadMarkdown = (thread: AssistantThread) =>
  lines(
    `# ${thread.title}`,
    "",
    `- Thread ID: ${thread.id}`,
    `- Created: ${thread.messages[0]?.createdAt ?? thread.updatedAt}`,
    `- Updated: ${thread.updatedAt}`,
    "",
    ...thread.messages.flatMap((message) => [
      `## ${capitalised(message.role)} - ${message.createdAt}`,
      "",
      message.content.trim() ? message.content : "(empty message)",
      "",
    ]),
  );

export function artifactsMarkdown(tasks: readonly Task[]): string {
  if (tasks.length === 0) return lines("# Artifacts", "", "No artifacts yet.", "");
  return lines(
    "# Artifacts",
    "",
    ...tasks.flatMap((task) => [
      `## ${task.title}`,
      "",
      `- Type: ${workItemTypeLabel(task)}`,
      `- Status: ${task.status}`,
      `- Priority: ${task.priority}`,
      `- Owner: ${task.owner.trim() || "Unassigned"}`,
      `- Due: ${task.dueDate ?? "None"}`,
      "",
      task.description.trim() || "No description.",
      "",
    ]),
  );
}

interface Recommendation {
  category: string;
  title: string;
  detail: string;
}

export function storedRecommendations(insights: PackageInsights): Recommendation[] {
  const items = insights.recommendations?.items;
  if (!Array.isArray(items)) return [];
  const text = (value: unknown) => (typeof value === "string" ? value : "");
  return items.flatMap((item: unknown) => {
    if (typeof item !== "object" || item === null) return [];
    const record = item as Record<string, unknown>;
    return [{ category: text(record.category), title: text(record.title), detail: text(record.detail) }];
  });
}

export function insightsSummaryLines(insights: PackageInsights): string[] {
  const trends = insights.trendsSnapshot;
  const summary = [
    `${storedRecommendations(insights).length} stored AI recommendation(s).`,
    trends
      ? `Latest trend snapshot: ${String(trends.keyword ?? "")}, requested ${String(trends.requestedAt ?? "")}.`
      : "No trend snapshot stored.",
    `${Object.keys(insights.progressNotes).length} artifact progress note set(s).`,
  ];
  if (insights.analysisGeneration.lastGeneratedAt)
    summary.push(`Analysis last generated ${insights.analysisGeneration.lastGeneratedAt}.`);
  if (insights.progressGeneration.lastGeneratedAt)
    summary.push(`Progress notes last generated ${insights.progressGeneration.lastGeneratedAt}.`);
  return summary;
}

export function insightsMarkdown(insights: PackageInsights): string {
  const recommendations = storedRecommendations(insights);
  return lines(
    "# Insights",
    "",
    ...insightsSummaryLines(insights).map((line) => `- ${line}`),
    "",
    "## Recommendations",
    "",
    ...(recommendations.length === 0
      ? ["No generated recommendations."]
      : recommendations.map((item) => `- **${item.category}: ${item.title}** ${item.detail}`)),
    "",
  );
}
