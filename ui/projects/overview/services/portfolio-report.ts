// The portfolio report of one project: a header, an executive summary written
// by the assistant's chosen model from the project's own data, the strategy
// narratives, its tasks and risks, an insights summary and the latest chat
// takeaways. Built from the data package's snapshot; the formats are drawn from
// this one record.
import {
  assistantChatService,
  splitReasoning,
  type AssistantChatService,
  type AssistantMessage,
  type ChatProviderId,
} from "../../../ai";
import { createId, nowIso, type AssistantSettings } from "../../../data";
import { insightsSummaryLines, storedRecommendations, workItemTypeLabel } from "./package-markdown";
import type { ProjectExportSnapshot } from "./package-snapshot";

export const brandingHeaderText = "Tavorin Project Portfolio";
export const noModelForPortfolio = "Choose an assistant model in Settings before generating a portfolio.";
export const noChatTakeaways = "No project chat takeaways available.";
export const noNarrativeContent = "No strategy narrative content yet.";

export interface PortfolioArtifact {
  title: string;
  type: "Risk" | "Task";
  status: string;
  priority: string;
  owner: string;
  dueDate: string | null;
  summary: string;
}

export interface PortfolioReport {
  projectName: string;
  generatedAt: string;
  brandingHeader: string | null;
  executiveSummary: string;
  planningSections: { title: string; body: string }[];
  artifactSummaries: PortfolioArtifact[];
  insightsSummary: string[];
  chatTakeaways: string[];
}

// Whitespace runs become one space; a longer text keeps limit - 1 characters
// (trailing spaces dropped) and "...".
export function shortenText(text: string, limit: number): string {
  const normalized = text.replace(/\s+/g, " ").trim();
  if (normalized.length <= limit) return normalized;
  return `${normalized.slice(0, limit - 1).trimEnd()}...`;
}

export const portfolioSystemPrompt =
  "You write polished executive summaries for project portfolio reports. Use only the supplied project data. Keep it professional, concise, and specific. Do not invent metrics, dates, customers, or commitments.";

export function portfolioUserPrompt(snapshot: ProjectExportSnapshot): string {
  const { project, planningNarratives, knowledge, artifacts, insights } = snapshot;
  const tasks = artifacts.tasks;
  const done = tasks.filter((task) => task.status === "done").length;
  const risks = tasks.filter((task) => task.metadata.workItemType === "risk").length;
  const strategy = planningNarratives
    .slice(0, 5)
    .map((narrative) => `- ${narrative.title}: ${shortenText(narrative.summary || narrative.narrative, 600)}`);
  const recommendations = storedRecommendations(insights)
    .slice(0, 8)
    .map((item) => `- ${item.category}: ${item.title} - ${item.detail}`);
  return [
    `Project: ${project.name}`,
    `Description: ${project.description.trim() || "None."}`,
    `Status: ${project.status}`,
    `Strategy narratives: ${planningNarratives.length}`,
    `Knowledge notes: ${knowledge.notes.length}`,
    `Knowledge documents: ${knowledge.documents.length}`,
    `Tasks: ${tasks.length}; active ${tasks.length - done}; completed ${done}; risks ${risks}`,
    "",
    "Strategy:",
    ...(strategy.length > 0 ? strategy : ["None."]),
    "",
    "Stored recommendations:",
    ...(recommendations.length > 0 ? recommendations : ["None."]),
    "",
    "Write a 2-4 paragraph executive summary for a polished project portfolio report.",
  ].join("\n");
}

const message = (role: AssistantMessage["role"], content: string): AssistantMessage => ({
  id: createId("assistant-message"),
  role,
  content,
  createdAt: nowIso(),
});

export async function requestExecutiveSummary(
  snapshot: ProjectExportSnapshot,
  settings: AssistantSettings,
  signal?: AbortSignal,
  chat: AssistantChatService = assistantChatService,
): Promise<string> {
  const provider = settings.selectedChatModelProvider || "ollama";
  const model = settings.selectedChatModelId.trim();
  if (provider === "none" || !model) throw new Error(noModelForPortfolio);
  const messages = [message("system", portfolioSystemPrompt), message("user", portfolioUserPrompt(snapshot))];
  const key = (id: string) => settings.apiKeys[id] ?? "";
  const reply =
    provider === "ollama"
      ? await chat.sendOllamaMessage(settings.ollamaBaseUrl, model, messages, {
          signal,
          requestOptions: { num_predict: 900, temperature: 0.25 },
        })
      : await chat.sendMessage({
          apiKeys: {
            openai: key("openai"),
            anthropic: key("anthropic"),
            gemini: key("gemini"),
            perplexity: key("perplexity"),
          },
          baseUrl: settings.ollamaBaseUrl,
          messages,
          model,
          provider: provider as ChatProviderId,
          reasoningLevel: settings.reasoningLevel ?? "medium",
          verbosityLevel: settings.verbosityLevel ?? "medium",
          temperature: 0.25,
          signal,
        });
  return splitReasoning(reply.content).answerText.trim();
}

function chatTakeaways(snapshot: ProjectExportSnapshot): string[] {
  const takeaways = snapshot.chats.flatMap((thread) =>
    thread.messages
      .filter((entry) => entry.role === "assistant" && entry.content.trim() !== "")
      .slice(-2)
      .map(
        (entry) => `${thread.title}: ${shortenText(splitReasoning(entry.content).answerText || entry.content, 180)}`,
      ),
  );
  return takeaways.length > 0 ? takeaways.slice(0, 8) : [noChatTakeaways];
}

export function buildPortfolioReport(
  snapshot: ProjectExportSnapshot,
  executiveSummary: string,
  includeBrandingHeader: boolean,
  generatedAt = nowIso(),
): PortfolioReport {
  return {
    projectName: snapshot.project.name,
    generatedAt,
    brandingHeader: includeBrandingHeader ? brandingHeaderText : null,
    executiveSummary,
    planningSections: snapshot.planningNarratives.map((narrative) => ({
      title: narrative.title,
      body: narrative.summary.trim() || narrative.narrative.trim() || noNarrativeContent,
    })),
    artifactSummaries: snapshot.artifacts.tasks.map((task) => ({
      title: task.title,
      type: workItemTypeLabel(task),
      status: task.status,
      priority: task.priority,
      owner: task.owner.trim() || "Unassigned",
      dueDate: task.dueDate,
      summary: task.description.trim() || "No description provided.",
    })),
    insightsSummary: insightsSummaryLines(snapshot.insights),
    chatTakeaways: chatTakeaways(snapshot),
  };
}
