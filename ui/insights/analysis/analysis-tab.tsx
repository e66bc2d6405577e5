// The Analysis tab of Trends & Analysis: an executive brief per source (the
// six most recently updated documents and the first six artifacts), written
// by fixed rules and rewritten by a chosen model on "Generate".
import { useEffect, useMemo, useRef, useState } from "react";
import { isAbortError } from "../../ai";
import { Button, Modal, cx } from "../../components";
import { nowIso, reportAction, useAssistantSettings, type Project, type ReasoningLevel } from "../../data";
import { useInsightStorageVersion } from "../../workspace/insights/insight-counts";
import { useProjectInsightFacts } from "../../workspace/insights/insight-facts";
import {
  buildAnalysisCards,
  loadAnalysisGeneration,
  loadAnalysisResults,
  type AnalysisCard,
} from "../../workspace/insights/project-analysis";
import { analysisSeenSet, markSeen, markUnseen, seenIdsOf } from "../../workspace/insights/seen-sets";
import { ExpandableText } from "../shared/expandable-text";
import { ModelFields, ProgressBar, runTimeLabel, useInsightModels } from "../shared/model-fields";
import { generateAnalysis } from "./analysis-generation";

const unusableNotice = "The model's answer could not be used; rule-based analysis kept.";
const dateLabel = (iso: string) => {
  const time = new Date(iso);
  return Number.isNaN(time.getTime())
    ? ""
    : time.toLocaleDateString("en-US", { month: "short", day: "numeric", year: "numeric" });
};
const plural = (count: number, one: string, many: string) => `${count} ${count === 1 ? one : many}`;

// One of the brief's four texts; "Expand" opens it whole, titled with the
// card's title and the text's name.
function CardBox({
  title,
  subtitle,
  text,
  cardTitle,
  dialogWord,
}: {
  title: string;
  subtitle: string;
  text: string;
  cardTitle: string;
  dialogWord: string;
}) {
  return (
    <section className="rounded-md border border-line p-3" aria-label={title}>
      <h3 className="text-sm font-semibold">{title}</h3>
      <p className="text-xs text-fg-subtle">{subtitle}</p>
      <ExpandableText
        text={text}
        action="Expand"
        actionLabel={`Expand ${dialogWord}`}
        dialogTitle={`${cardTitle} ${dialogWord}`}
      />
    </section>
  );
}

export function AnalysisTab({ project }: { project: Project }) {
  const facts = useProjectInsightFacts(project.id);
  const version = useInsightStorageVersion();
  const assistantSettings = useAssistantSettings().data;
  const results = useMemo(() => loadAnalysisResults(project.id), [project.id, version]); // eslint-disable-line react-hooks/exhaustive-deps
  const record = useMemo(() => loadAnalysisGeneration(project.id), [project.id, version]); // eslint-disable-line react-hooks/exhaustive-deps
  const seen = useMemo(() => new Set(seenIdsOf(analysisSeenSet, project.id)), [project.id, version]); // eslint-disable-line react-hooks/exhaustive-deps
  const cards = useMemo(
    () =>
      facts
        ? buildAnalysisCards({
            documents: facts.documents,
            artifacts: facts.artifacts,
            tasks: facts.tasks,
            context: facts.context,
            results,
          })
        : [],
    [facts, results],
  );
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const selected = cards.find((card) => card.id === selectedId) ?? cards[0];
  const [dialogOpen, setDialogOpen] = useState(false);
  const [running, setRunning] = useState<{ label: string; percent: number } | null>(null);
  const [message, setMessage] = useState<{ tone: "error" | "notice"; text: string } | null>(null);
  const controller = useRef<AbortController | null>(null);
  const models = useInsightModels(assistantSettings, dialogOpen);
  const [modelValue, setModelValue] = useState("");
  const [reasoningLevel, setReasoningLevel] = useState<ReasoningLevel>(record.reasoningLevel);
  const narratives = facts?.narratives ?? [];

  useEffect(() => {
    if (selected && !seen.has(selected.id)) markSeen(analysisSeenSet, project.id, selected.id);
    // Marked when the selection changes, not when it is marked unread again.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [selected?.id, project.id]);
  useEffect(() => {
    if (!dialogOpen || modelValue) return;
    const offered = models.availableModelOptions.some((option) => option.value === record.modelValue);
    setModelValue(offered ? record.modelValue : models.preferredModelValue);
  }, [dialogOpen, modelValue, models.availableModelOptions, models.preferredModelValue, record.modelValue]);

  const choose = (card: AnalysisCard) => {
    setSelectedId(card.id);
    reportAction({
      action: "analysis_source_reviewed",
      entityId: `${card.source}:${card.id}`,
      projectId: project.id,
      occurredAt: nowIso(),
      metadata: {
        normalizedContent: `analysis_source_reviewed|${card.source}|${card.id}`,
        title: card.source === "knowledge" ? "Review knowledge source" : "Review artifact source",
      },
    });
  };

  const generate = async () => {
    if (!facts || !assistantSettings || !modelValue) return;
    setMessage(null);
    const run = new AbortController();
    controller.current = run;
    setRunning({ label: "Generating", percent: 0 });
    try {
      const outcome = await generateAnalysis({
        projectId: project.id,
        projectName: project.name,
        projectDescription: project.description ?? "",
        tasks: facts.tasks,
        narratives,
        cards,
        settings: assistantSettings,
        modelValue,
        reasoningLevel,
        signal: run.signal,
        onProgress: (label, percent) => {
          if (controller.current === run) setRunning({ label, percent });
        },
      });
      if (outcome === "unusable") setMessage({ tone: "notice", text: unusableNotice });
      else setDialogOpen(false);
    } catch (caught) {
      if (run.signal.aborted || isAbortError(caught)) return;
      setMessage({
        tone: "error",
        text:
          caught instanceof Error && caught.message
            ? caught.message
            : "Analysis generation failed. Check the selected model and try again.",
      });
    } finally {
      if (controller.current === run) {
        controller.current = null;
        setRunning(null);
      }
    }
  };
  const closeDialog = () => {
    if (running) return;
    setDialogOpen(false);
    setMessage(null);
  };

  const [strategyOpen, setStrategyOpen] = useState(false);
  const [narrativeId, setNarrativeId] = useState<string | null>(null);
  const narrative = narratives.find((candidate) => candidate.id === narrativeId) ?? narratives[0];
  const openStrategy = () => {
    setStrategyOpen(true);
    reportAction({
      action: "planning_framework_reviewed",
      entityId: `planning-review:${project.id}`,
      projectId: project.id,
      occurredAt: nowIso(),
      metadata: {
        normalizedContent: `planning_framework_reviewed|${project.id}|${narratives.length}`,
        title: "Review Strategy Frameworks",
      },
    });
  };

  const groups: Array<[AnalysisCard["source"], string, string]> = [
    [
      "knowledge",
      "Knowledge base documents",
      "No knowledge base documents yet. Upload project files to start extracting signal.",
    ],
    [
      "artifact",
      "Artifacts",
      "No project artifacts yet. Add a Kanban board or Gantt chart to produce actionable analysis.",
    ],
  ];
  const lastGenerated = runTimeLabel(record.lastGeneratedAt);

  return (
    <div className="space-y-4">
      <div className="flex flex-wrap items-center gap-2 text-xs">
        <span className="rounded-full bg-surface-muted px-2 py-0.5">Analysis</span>
        <span className="rounded-full bg-surface-muted px-2 py-0.5">{plural(cards.length, "source", "sources")}</span>
        <span className="rounded-full bg-surface-muted px-2 py-0.5">
          {narratives.length
            ? plural(narratives.length, "strategy framework", "strategy frameworks")
            : "Strategy context missing"}
        </span>
      </div>
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <h2 className="text-lg font-semibold">Executive signal brief</h2>
          <p className="text-sm text-fg-muted">
            Generate source-by-source analysis that turns project documents and artifacts into summaries, alignment
            calls, risks, and next opportunities.
          </p>
        </div>
        <div className="flex items-center gap-2">
          <Button variant="secondary" disabled={narratives.length === 0} onClick={openStrategy}>
            Review Strategy Frameworks
          </Button>
          <Button onClick={() => setDialogOpen(true)} disabled={running !== null}>
            {running ? "Generating..." : "Generate"}
          </Button>
        </div>
      </div>
      <div className="rounded-md border border-line p-3 text-sm" aria-label="Generation status">
        <p className="text-xs font-semibold uppercase text-fg-subtle">Generation status</p>
        <p>
          Last generated <span className="font-medium">{lastGenerated ?? "Not generated yet"}</span>
        </p>
        {narratives.length === 0 && (
          <p className="text-xs text-fg-muted">Add a strategy framework to review source context.</p>
        )}
      </div>
      {message && !dialogOpen && (
        <p role="status" className="text-sm">
          {message.text}
        </p>
      )}
      {cards.length === 0 ? (
        <p className="text-sm text-fg-muted">
          Add knowledge documents or artifacts to populate this analysis view. Strategy context can be reviewed
          separately from the Review Strategy button.
        </p>
      ) : (
        <div className="grid gap-4 md:grid-cols-[18rem_1fr]">
          <nav aria-label="Sources" className="space-y-3 rounded-lg border border-line bg-surface p-2">
            <div className="px-2">
              <p className="text-sm font-semibold">Sources</p>
              <p className="text-xs text-fg-muted">Pick a source to review its executive brief.</p>
              <p className="text-xs text-fg-subtle">{plural(cards.length, "item", "items")}</p>
            </div>
            {groups.map(([source, title, empty]) => {
              const inGroup = cards.filter((card) => card.source === source);
              return (
                <div key={source} role="group" aria-label={title}>
                  <p className="px-2 text-xs font-semibold uppercase text-fg-subtle">
                    {title} ({inGroup.length})
                  </p>
                  {inGroup.length === 0 && <p className="px-2 text-xs text-fg-muted">{empty}</p>}
                  {inGroup.map((card) => (
                    <button
                      key={card.id}
                      type="button"
                      onClick={() => choose(card)}
                      className={cx(
                        "w-full rounded-md px-2 py-1.5 text-left text-sm hover:bg-surface-muted",
                        selected?.id === card.id && "bg-surface-muted font-medium",
                      )}
                    >
                      <span className="block text-[10px] text-fg-subtle">
                        {card.source === "knowledge" ? "Updated" : "Created"} {dateLabel(card.updatedAt)}
                      </span>
                      <span className="flex items-center justify-between gap-2">
                        <span className="truncate">{card.title}</span>
                        {!seen.has(card.id) && (
                          <span className="rounded bg-accent/15 px-1.5 text-[10px] font-semibold uppercase text-accent">
                            Unread
                          </span>
                        )}
                      </span>
                      <span className="block truncate text-xs text-fg-muted">{card.summary.slice(0, 120)}</span>
                    </button>
                  ))}
                </div>
              );
            })}
          </nav>
          {selected && (
            <section
              className="space-y-3 rounded-lg border border-line bg-surface p-4"
              aria-label={`${selected.title} brief`}
            >
              <div className="flex flex-wrap items-center gap-2 text-xs">
                <span className="rounded-full bg-surface-muted px-2 py-0.5">
                  {selected.source === "knowledge" ? "KB" : "Artifact"}
                </span>
                {!seen.has(selected.id) && <span className="text-accent">New</span>}
                <span className="text-fg-subtle">{selected.groupTitle}</span>
              </div>
              <h3 className="text-lg font-semibold">{selected.title}</h3>
              <p className="text-xs text-fg-muted">
                {selected.generatedAt && <>Generated {runTimeLabel(selected.generatedAt)} · </>}
                {selected.source === "knowledge" ? "Updated" : "Created"} {dateLabel(selected.updatedAt)}
              </p>
              {seen.has(selected.id) && (
                <Button variant="secondary" onClick={() => markUnseen(analysisSeenSet, project.id, selected.id)}>
                  Mark as unread
                </Button>
              )}
              <div className="grid gap-3 md:grid-cols-2">
                <CardBox
                  title="Summary"
                  subtitle="Executive readout"
                  text={selected.summary}
                  cardTitle={selected.title}
                  dialogWord="summary"
                />
                <CardBox
                  title="Alignment"
                  subtitle="Strategy fit"
                  text={selected.interpretation}
                  cardTitle={selected.title}
                  dialogWord="alignment"
                />
                <CardBox
                  title="Risks"
                  subtitle="Watch points"
                  text={selected.risks}
                  cardTitle={selected.title}
                  dialogWord="risks"
                />
                <CardBox
                  title="Opportunities"
                  subtitle="Next moves"
                  text={selected.opportunities}
                  cardTitle={selected.title}
                  dialogWord="opportunities"
                />
              </div>
            </section>
          )}
        </div>
      )}
      <Modal title="Review Strategy" open={strategyOpen} onClose={() => setStrategyOpen(false)} wide>
        {narratives.length === 0 || !narrative ? (
          <p className="text-sm">
            No strategy frameworks are available yet. Add an SCQA, OPORD, SWOT, or another strategy framework to review
            the source context behind analysis.
          </p>
        ) : (
          <div className="grid gap-4 md:grid-cols-[16rem_1fr]">
            <nav aria-label="Frameworks" className="space-y-1">
              <p className="text-sm font-semibold">Frameworks</p>
              <p className="text-xs text-fg-muted">Review the strategy context used by analysis.</p>
              <p className="text-xs text-fg-subtle">{narratives.length}</p>
              {narratives.map((candidate) => (
                <button
                  key={candidate.id}
                  type="button"
                  onClick={() => setNarrativeId(candidate.id)}
                  className={cx(
                    "w-full rounded-md px-2 py-1.5 text-left text-sm hover:bg-surface-muted",
                    candidate.id === narrative.id && "bg-surface-muted font-medium",
                  )}
                >
                  <span className="block text-[10px] text-fg-subtle">
                    Strategy · Updated {dateLabel(candidate.updatedAt)}
                  </span>
                  <span className="block">{candidate.title}</span>
                  <span className="block truncate text-xs text-fg-muted">
                    {(candidate.summary || candidate.narrative).slice(0, 120)}
                  </span>
                </button>
              ))}
            </nav>
            <section className="space-y-2">
              <p className="text-xs font-semibold uppercase text-fg-subtle">Strategy framework</p>
              <h3 className="text-lg font-semibold">{narrative.title}</h3>
              <p className="text-xs text-fg-muted">Updated {dateLabel(narrative.updatedAt)}</p>
              <h4 className="text-sm font-semibold">Summary</h4>
              <p className="text-sm">{narrative.summary || "No summary available yet."}</p>
              <h4 className="text-sm font-semibold">Framework narrative</h4>
              <pre className="max-h-96 overflow-auto whitespace-pre-wrap rounded-md bg-surface-muted p-3 text-xs">
                {narrative.narrative}
              </pre>
            </section>
          </div>
        )}
      </Modal>
      <Modal title="Generate analysis" open={dialogOpen} onClose={closeDialog} busy={running !== null}>
        <div className="space-y-4">
          <p className="text-sm text-fg-muted">Pick a model and reasoning level to generate project analysis.</p>
          <p className="text-xs text-fg-muted">
            For best results, choose a model with advanced reasoning and set reasoning to High.
          </p>
          <ModelFields
            groups={models.groupedModelOptions}
            loading={models.ollamaModelsLoading}
            modelValue={modelValue}
            onModelChange={setModelValue}
            reasoningLevel={reasoningLevel}
            onReasoningChange={setReasoningLevel}
            disabled={running !== null}
            limitedReasoningNote="The selected model has limited reasoning support. Consider a different model for deeper analysis."
          />
          {message && (
            <p
              role={message.tone === "error" ? "alert" : "status"}
              className={cx("text-sm", message.tone === "error" && "text-red-700 dark:text-red-300")}
            >
              {message.text}
            </p>
          )}
          {running && <ProgressBar label={running.label} percent={running.percent} />}
          <div className="flex justify-end gap-2">
            <Button variant="secondary" disabled={running !== null} onClick={closeDialog}>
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
