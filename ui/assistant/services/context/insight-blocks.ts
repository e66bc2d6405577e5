// Insights context: saved recommendations, progress narratives, trend and news
// signals, either as one full summary or as one short block per selector.
import { cutText } from "../text-cut";
import { cutKeepingLines } from "./artifact-blocks";
import type { ContextBlock } from "./context-types";
import type { InsightData, ProgressNote, ProgressRecord } from "./insight-data";

const noteLines = (note: ProgressNote) =>
  [
    ["Task summary", note.taskSummary],
    ["How it relates", note.howItRelates],
    ["Why important", note.whyImportant],
    ["Risks", note.risks],
    ["Ways to accomplish", note.waysToAccomplish],
  ].map(([name, value]) => `${name}: ${value!.trim() || "(empty)"}`);

function progressEntry(artifactId: string, record: ProgressRecord): string {
  const lines = [`Artifact ID: ${artifactId}`];
  if (record.kind === "single") lines.push(...noteLines(record.note));
  else {
    for (const [key, note] of Object.entries(record.notes)) {
      lines.push("", `${record.kind === "perRisk" ? "Risk" : "Task"} ${key}:`, ...noteLines(note));
    }
  }
  return lines.join("\n");
}

function fullInsightsText(data: InsightData, budget?: number): string {
  const lines = ["[INSIGHTS]"];
  if (data.recommendations.length) {
    lines.push("", "AI recommendations:");
    for (const item of data.recommendations.slice(0, 18))
      lines.push("", `${item.category}: ${item.title}`, cutText(item.detail, 420));
    if (data.recommendationsGeneratedAt)
      lines.push("", `Recommendations generated: ${data.recommendationsGeneratedAt}`);
  }
  if (data.keywords.length || data.lastQuery) {
    lines.push("", "Trends:");
    if (data.keywords.length) lines.push(`Tracked keywords: ${data.keywords.join(", ")}`);
    const query = data.lastQuery;
    if (query) {
      lines.push(
        `Last query: "${query.keyword}" (${query.timeframeAmount} ${query.timeframeUnit}, geo ${query.geo || "default"}, ${query.requestedAt})`,
      );
    }
  }
  if (data.feeds.length || data.savedKeywords.length || data.activeFilters.length) {
    lines.push("", "News feed:");
    if (data.feeds.length) {
      lines.push(`Saved sources: ${data.feeds.length}`);
      for (const feed of data.feeds.slice(0, 14)) lines.push(`• ${cutText(feed.title || feed.url, 220)}`);
      if (data.feeds.length > 14) lines.push(`• …and ${data.feeds.length - 14} more`);
    }
    if (data.savedKeywords.length) lines.push(`Saved keywords: ${data.savedKeywords.join(", ")}`);
    if (data.activeFilters.length) lines.push(`Active filters: ${data.activeFilters.join(", ")}`);
  }
  const progress = Object.entries(data.progressNotes);
  if (progress.length) {
    const limit = budget === undefined ? 5200 : Math.min(5200, Math.floor(budget * 0.58));
    const narrative = [
      "Progress tracker narratives (per artifact):",
      ...progress.map(([id, record]) => progressEntry(id, record)),
    ].join("\n\n");
    lines.push("", cutKeepingLines(narrative, limit));
  }
  lines.push(
    "",
    "Insights workspace activity:",
    data.analysisRunAt
      ? `Analysis / synthesis last run: ${data.analysisRunAt}`
      : "Analysis / synthesis: no recorded run yet.",
    data.progressRunAt
      ? `Progress tracker generation last run: ${data.progressRunAt}`
      : "Progress tracker generation: no recorded run yet.",
  );
  const nothing =
    !data.recommendations.length &&
    !data.keywords.length &&
    !data.lastQuery &&
    !data.feeds.length &&
    !data.savedKeywords.length &&
    !progress.length;
  if (nothing) {
    lines.push(
      "",
      "No saved recommendations, trends keywords, news sources, or progress tracker narratives yet. Open Insights to build this context.",
    );
  }
  return cutKeepingLines(lines.join("\n"), budget ?? 9000);
}

function selectorBlock(selector: string, data: InsightData): ContextBlock | null {
  const block = (title: string, content: string): ContextBlock | null =>
    content ? { source: "insights", title, content, metadata: { selector } } : null;
  const progressCount = Object.keys(data.progressNotes).length;
  switch (selector) {
    case "recommendations":
      return block(
        "Recommendations Needing Attention",
        data.recommendations
          .slice(0, 3)
          .map((item) => `${item.category}: ${item.title} — ${item.detail}`)
          .join("\n"),
      );
    case "progress":
      return progressCount
        ? block(
            "Progress Tracker Signals",
            `${progressCount} artifacts have saved progress notes. Focus on items with explicit risk or dependency narratives.`,
          )
        : null;
    case "trends":
      return block(
        "Trend Signals",
        [
          data.keywords.length ? `Tracked keywords: ${data.keywords.slice(0, 6).join(", ")}` : "",
          data.lastQuery ? `Last trend query: "${data.lastQuery.keyword}" on ${data.lastQuery.requestedAt}` : "",
        ]
          .filter(Boolean)
          .join("\n"),
      );
    case "news":
      return block(
        "External Signal Watchlist",
        [
          data.feeds.length ? `${data.feeds.length} saved sources.` : "",
          data.savedKeywords.length ? `Saved keywords: ${data.savedKeywords.slice(0, 6).join(", ")}` : "",
        ]
          .filter(Boolean)
          .join(" "),
      );
    case "attention":
      return block(
        "Attention Summary",
        [
          data.recommendations.length ? `${data.recommendations.length} saved AI recommendations.` : "",
          progressCount ? `${progressCount} artifacts with progress narratives.` : "",
          data.keywords.length ? `${data.keywords.length} tracked trend keywords.` : "",
        ]
          .filter(Boolean)
          .join(" "),
      );
    default:
      return null;
  }
}

export function retrieveInsights(request: {
  mode: "smart" | "full";
  selectors: readonly string[];
  data: InsightData;
  budget?: number;
}): ContextBlock[] {
  if (request.mode === "full")
    return [{ source: "insights", title: "Insights", content: fullInsightsText(request.data, request.budget) }];
  const seen = new Set<string>();
  return request.selectors.flatMap((selector) => {
    const block = selectorBlock(selector, request.data);
    if (!block || seen.has(`${block.title}\n${block.content}`)) return [];
    seen.add(`${block.title}\n${block.content}`);
    return [block];
  });
}
