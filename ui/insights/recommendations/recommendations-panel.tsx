// The Recommendations panel: the rule checks of the project by category and,
// after "Generate", a model's list from the project digest. Choosing an item
// marks it read; "Mark as unread" takes the mark back.
import { useEffect, useMemo, useRef, useState } from "react";
import { Link } from "@tanstack/react-router";
import { isAbortError, readAssistantThreads } from "../../ai";
import { Button, Modal, cx } from "../../components";
import {
  nowIso,
  reportAction,
  useAssistantSettings,
  useInsightsSettings,
  type Project,
  type ReasoningLevel,
} from "../../data";
import {
  loadAiRecommendations,
  staleRecommendationNotice,
  type AiRecommendation,
} from "../../workspace/insights/ai-recommendations";
import {
  recommendationReviewIds,
  ruleRecommendationsOf,
  useInsightStorageVersion,
} from "../../workspace/insights/insight-counts";
import { feedSummaryOf, useProjectInsightFacts } from "../../workspace/insights/insight-facts";
import { localDateKey } from "../../workspace/insights/local-dates";
import { loadAnalysisGeneration } from "../../workspace/insights/project-analysis";
import { shownProgress } from "../../workspace/insights/progress-notes-store";
import { readTrendKeywords } from "../../workspace/insights/insight-facts";
import {
  recommendationHref,
  recommendationLinkLabel,
  type RecommendationCategory,
  type RuleRecommendation,
} from "../../workspace/insights/rule-recommendations";
import {
  aiReviewId,
  markSeen,
  markUnseen,
  recommendationSeenSet,
  ruleReviewId,
  seenIdsOf,
} from "../../workspace/insights/seen-sets";
import { InsightsHeader } from "../shared/insights-header";
import { ModelFields, ProgressBar, runTimeLabel, useInsightModels } from "../shared/model-fields";
import { generateRecommendations } from "./recommendations-generation";

const categoryOrder: RecommendationCategory[] = ["planning", "artifacts", "tasks", "insights", "knowledge", "project"];
const categoryLabel = (category: RecommendationCategory) =>
  category === "insights" ? "Insights (cross-panel)" : category[0]!.toUpperCase() + category.slice(1);
const cut = (text: string, n: number) => (text.length > n ? `${text.slice(0, n)}…` : text);

type Selection = { kind: "intro" } | { kind: "rule"; reviewId: string } | { kind: "ai"; reviewId: string };

interface ShownItem {
  reviewId: string;
  title: string;
  preview: string;
  unread: boolean;
}

function ItemButton({ item, active, onSelect }: { item: ShownItem; active: boolean; onSelect: () => void }) {
  return (
    <button
      type="button"
      onClick={onSelect}
      aria-current={active || undefined}
      className={cx(
        "w-full rounded-md px-2 py-1.5 text-left text-sm hover:bg-surface-muted",
        active && "bg-surface-muted font-medium",
      )}
    >
      <span className="flex items-center justify-between gap-2">
        <span className="truncate">{item.title}</span>
        {item.unread && (
          <span className="rounded bg-accent/15 px-1.5 text-[10px] font-semibold uppercase text-accent">Unread</span>
        )}
      </span>
      <span className="block truncate text-xs text-fg-muted">{item.preview}</span>
    </button>
  );
}

export function RecommendationsPanel({ project }: { project: Project }) {
  const facts = useProjectInsightFacts(project.id);
  const version = useInsightStorageVersion();
  const insightsSettings = useInsightsSettings().data;
  const assistantSettings = useAssistantSettings().data;
  const [selection, setSelection] = useState<Selection>({ kind: "intro" });
  const [dialogOpen, setDialogOpen] = useState(false);
  const [running, setRunning] = useState<{ label: string; percent: number } | null>(null);
  const [error, setError] = useState<string | null>(null);
  const controller = useRef<AbortController | null>(null);
  const reviewedToday = useRef(new Set<string>());

  const rules = useMemo(() => (facts ? ruleRecommendationsOf(facts) : []), [facts, version]); // eslint-disable-line react-hooks/exhaustive-deps
  const stored = useMemo(() => loadAiRecommendations(project.id), [project.id, version]); // eslint-disable-line react-hooks/exhaustive-deps
  const seen = useMemo(() => new Set(seenIdsOf(recommendationSeenSet, project.id)), [project.id, version]); // eslint-disable-line react-hooks/exhaustive-deps
  const ruleEntries = rules.map((rule) => ({ rule, reviewId: ruleReviewId(rule) }));
  const aiEntries = stored
    ? stored.items.map((item, index) => ({ item, reviewId: aiReviewId(stored, item, index) }))
    : [];

  const exists =
    selection.kind === "intro" ||
    (selection.kind === "rule"
      ? ruleEntries.some((entry) => entry.reviewId === selection.reviewId)
      : aiEntries.some((entry) => entry.reviewId === selection.reviewId));
  useEffect(() => {
    if (!exists) setSelection({ kind: "intro" });
  }, [exists]);

  const review = (reviewId: string, title: string, content: string) => {
    markSeen(recommendationSeenSet, project.id, reviewId);
    const day = localDateKey();
    if (reviewedToday.current.has(`${day}|${reviewId}`)) return;
    reviewedToday.current.add(`${day}|${reviewId}`);
    const normalizedContent = content.trim().toLowerCase();
    reportAction({
      action: "recommendation_reviewed",
      entityId: reviewId,
      projectId: project.id,
      occurredAt: nowIso(),
      metadata: { title, periodKey: day, normalizedContent, contentLength: normalizedContent.length },
    });
  };
  const chooseRule = (rule: RuleRecommendation, reviewId: string) => {
    setSelection({ kind: "rule", reviewId });
    review(reviewId, rule.title, `${rule.title}\n${rule.body}\n${rule.approach ?? ""}`);
  };
  const chooseAi = (item: AiRecommendation, reviewId: string) => {
    setSelection({ kind: "ai", reviewId });
    review(reviewId, item.title, `${item.title}\n${item.detail}`);
  };

  const models = useInsightModels(assistantSettings, dialogOpen);
  const [modelValue, setModelValue] = useState("");
  const [reasoningLevel, setReasoningLevel] = useState<ReasoningLevel>(stored?.reasoningLevel ?? "high");
  useEffect(() => {
    if (!dialogOpen || modelValue) return;
    const offered = models.availableModelOptions.some((option) => option.value === stored?.modelValue);
    setModelValue(offered ? stored!.modelValue : models.preferredModelValue);
  }, [dialogOpen, modelValue, models.availableModelOptions, models.preferredModelValue, stored]);

  const cancel = () => {
    controller.current?.abort();
    controller.current = null;
    setRunning(null);
  };
  const closeDialog = () => {
    if (running) cancel();
    setDialogOpen(false);
  };

  const generate = async () => {
    setError(null);
    if (!facts || !assistantSettings || !modelValue) {
      setError("Choose a model before generating.");
      return;
    }
    if (modelValue.startsWith("ollama::") && !assistantSettings.ollamaBaseUrl.trim()) {
      setError("Configure Ollama base URL in settings.");
      return;
    }
    const feeds = feedSummaryOf(project);
    const threads = readAssistantThreads().filter(
      (thread) => thread.projectContextProjectId === project.id || thread.initialProjectContextProjectId === project.id,
    ).length;
    const run = new AbortController();
    controller.current = run;
    setRunning({ label: "Building digest context", percent: 0 });
    try {
      await generateRecommendations({
        projectId: project.id,
        digest: {
          projectName: project.name,
          projectDescription: project.description ?? "",
          planningNarratives: facts.narratives,
          actionItems: facts.artifacts.map(({ id, title, type }) => ({ id, title, type })),
          tasks: facts.tasks,
          newsFeedSourceCount: feeds.sources.length,
          newsFeedKeywords: feeds.keywords,
          trendKeywords: readTrendKeywords(project.id),
          progressLastGeneratedAt: shownProgress(project).record.lastGeneratedAt,
          analysisLastGeneratedAt: loadAnalysisGeneration(project.id).lastGeneratedAt,
          knowledgeDocumentCount: facts.documents.length,
          notesCount: facts.notes.length,
        },
        sourceCount: facts.documents.length + facts.artifacts.length + threads,
        settings: assistantSettings,
        modelValue,
        reasoningLevel,
        signal: run.signal,
        onProgress: (label, percent) => {
          if (controller.current === run) setRunning({ label, percent });
        },
      });
      if (controller.current !== run) return;
      setDialogOpen(false);
    } catch (caught) {
      if (run.signal.aborted || isAbortError(caught)) return;
      setError(caught instanceof Error && caught.message ? caught.message : "Generation failed.");
    } finally {
      if (controller.current === run) {
        controller.current = null;
        setRunning(null);
      }
    }
  };

  const notice = insightsSettings ? staleRecommendationNotice(stored, insightsSettings) : null;
  const selectedRule =
    selection.kind === "rule" ? ruleEntries.find((entry) => entry.reviewId === selection.reviewId) : undefined;
  const selectedAi =
    selection.kind === "ai" ? aiEntries.find((entry) => entry.reviewId === selection.reviewId) : undefined;
  const selectedId = selectedRule?.reviewId ?? selectedAi?.reviewId;
  const lastRun = runTimeLabel(stored?.lastGeneratedAt ?? null);

  return (
    <div className="flex flex-col gap-4">
      <InsightsHeader
        title="Recommendations"
        description="This section contains the synthesized project intelligence for this panel."
      >
        <span className="text-xs text-fg-muted">
          Last run <span className="font-medium">{lastRun ?? "No run yet"}</span>
        </span>
        <Button onClick={() => setDialogOpen(true)} disabled={running !== null}>
          {running ? "Generating..." : "Generate"}
        </Button>
      </InsightsHeader>
      {error && !dialogOpen && (
        <p
          role="alert"
          className="rounded-md border border-red-300 bg-red-50 p-2 text-sm text-red-800 dark:bg-red-950 dark:text-red-200"
        >
          {error}
        </p>
      )}
      <div className="grid gap-4 md:grid-cols-[18rem_1fr]">
        <nav aria-label="Pick an item" className="space-y-3 rounded-lg border border-line bg-surface p-2">
          <div>
            <p className="px-2 text-xs font-semibold uppercase text-fg-subtle">Overview</p>
            <ItemButton
              item={{
                reviewId: "intro",
                title: "Suggested next steps",
                preview: "How these recommendations work",
                unread: false,
              }}
              active={selection.kind === "intro"}
              onSelect={() => setSelection({ kind: "intro" })}
            />
          </div>
          {ruleEntries.length === 0 && (
            <div>
              <p className="px-2 text-xs font-semibold uppercase text-fg-subtle">Status</p>
              <p className="px-2 text-sm">No automated checks</p>
            </div>
          )}
          {categoryOrder.map((category) => {
            const entries = ruleEntries.filter((entry) => entry.rule.category === category);
            if (entries.length === 0) return null;
            return (
              <div key={category} role="group" aria-label={categoryLabel(category)}>
                <p className="px-2 text-xs font-semibold uppercase text-fg-subtle">{categoryLabel(category)}</p>
                {entries.map(({ rule, reviewId }) => (
                  <ItemButton
                    key={reviewId}
                    active={selectedId === reviewId}
                    onSelect={() => chooseRule(rule, reviewId)}
                    item={{ reviewId, title: rule.title, preview: cut(rule.body, 80), unread: !seen.has(reviewId) }}
                  />
                ))}
              </div>
            );
          })}
          <div role="group" aria-label="AI-generated">
            <p className="px-2 text-xs font-semibold uppercase text-fg-subtle">AI-generated</p>
            {aiEntries.map(({ item, reviewId }) => (
              <ItemButton
                key={reviewId}
                active={selectedId === reviewId}
                onSelect={() => chooseAi(item, reviewId)}
                item={{ reviewId, title: item.title, preview: cut(item.detail, 80), unread: !seen.has(reviewId) }}
              />
            ))}
          </div>
        </nav>
        <section className="space-y-3 rounded-lg border border-line bg-surface p-4">
          {selectedRule ? (
            <>
              <div className="flex items-start justify-between gap-2">
                <h2 className="text-lg font-semibold">{selectedRule.rule.title}</h2>
                {selectedRule.rule.link && (
                  <Link
                    to={recommendationHref(project.id, selectedRule.rule.link)}
                    className="text-sm font-medium text-accent hover:underline"
                  >
                    {recommendationLinkLabel(selectedRule.rule.link)}
                  </Link>
                )}
              </div>
              <p className="text-sm">{selectedRule.rule.body}</p>
              {selectedRule.rule.approach && (
                <div>
                  <h3 className="text-sm font-semibold">Ways to approach</h3>
                  <p className="text-sm text-fg-muted">{selectedRule.rule.approach}</p>
                </div>
              )}
              <Button
                variant="secondary"
                onClick={() => markUnseen(recommendationSeenSet, project.id, selectedRule.reviewId)}
              >
                Mark as unread
              </Button>
            </>
          ) : selectedAi ? (
            <>
              <p className="text-xs font-semibold uppercase text-fg-subtle">AI-generated</p>
              <p className="text-xs text-fg-muted">Synthesized from the project digest; verify before acting.</p>
              <div className="flex items-center gap-2">
                <span className="rounded-full bg-surface-muted px-2 py-0.5 text-xs">{selectedAi.item.category}</span>
                {selectedAi.item.relatedInsightPanel && (
                  <Link
                    to={`/projects/${encodeURIComponent(project.id)}/insights/${selectedAi.item.relatedInsightPanel}`}
                    className="text-sm font-medium text-accent hover:underline"
                  >
                    Open
                  </Link>
                )}
              </div>
              <h2 className="text-lg font-semibold">{selectedAi.item.title}</h2>
              <p className="text-sm">{selectedAi.item.detail}</p>
              <Button
                variant="secondary"
                onClick={() => markUnseen(recommendationSeenSet, project.id, selectedAi.reviewId)}
              >
                Mark as unread
              </Button>
            </>
          ) : (
            <>
              <p className="text-xs font-semibold uppercase text-fg-subtle">Recommendations</p>
              <h2 className="text-lg font-semibold">Suggested next steps</h2>
              <p className="text-sm text-fg-muted">
                Rule-based checks use your strategy narratives, artifacts, tasks, knowledge, and other Insights panels.
                Use <strong>Generate</strong> in the header for a deeper AI pass using the same project digest.
              </p>
              {notice && (
                <p className="rounded-md border border-amber-300 bg-amber-50 p-2 text-sm text-amber-900 dark:bg-amber-950 dark:text-amber-100">
                  {notice}
                </p>
              )}
              {ruleEntries.length === 0 && aiEntries.length === 0 && (
                <p className="text-sm">
                  No automated recommendations right now. Your project looks quiet, or data is still loading.
                </p>
              )}
            </>
          )}
        </section>
      </div>
      <Modal title="Generate recommendations" open={dialogOpen} onClose={closeDialog} busy={running !== null}>
        <div className="space-y-4">
          <p className="text-sm text-fg-muted">
            Pick a model and reasoning level. The assistant receives a structured digest of strategy, tasks, artifacts,
            feeds, trends keywords, and Insights activity.
          </p>
          <p className="text-xs text-fg-muted">
            For best results, use a model with strong reasoning and set reasoning to High.
          </p>
          <ModelFields
            groups={models.groupedModelOptions}
            loading={models.ollamaModelsLoading}
            modelValue={modelValue}
            onModelChange={setModelValue}
            reasoningLevel={reasoningLevel}
            onReasoningChange={setReasoningLevel}
            disabled={running !== null}
            limitedReasoningNote="The selected model has limited reasoning support. Consider a different model for deeper output."
          />
          {error && (
            <p role="alert" className="text-sm text-red-700 dark:text-red-300">
              {error}
            </p>
          )}
          {running && <ProgressBar label={running.label} percent={running.percent} />}
          <div className="flex justify-end gap-2">
            <Button variant="secondary" onClick={closeDialog}>
              Cancel
            </Button>
            <Button onClick={() => void generate()} disabled={running !== null || !modelValue}>
              Generate
            </Button>
          </div>
        </div>
      </Modal>
    </div>
  );
}
