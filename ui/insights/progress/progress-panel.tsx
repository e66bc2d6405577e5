// The Progress panel: each artifact's delivery status and its strategy-aware
// notes (one per task of a board or chart, one per risk of a register, one for
// any other artifact), written by fixed rules on "Generate notes".
import { useEffect, useMemo, useState } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { Button, Modal, cx } from "../../components";
import {
  boardColumnOfStatus,
  queryKeys,
  taskStatusLabels,
  useAssistantSettings,
  type Project,
  type ReasoningLevel,
  type Task,
} from "../../data";
import { useInsightStorageVersion } from "../../workspace/insights/insight-counts";
import { useProjectInsightFacts } from "../../workspace/insights/insight-facts";
import { noteKindOf, type ProgressEntry, type ProgressNote } from "../../workspace/insights/progress-notes";
import { shownProgress, writeProgressMetadata } from "../../workspace/insights/progress-notes-store";
import {
  buildArtifactProgressRows,
  riskSeverity,
  type ArtifactProgressRow,
} from "../../workspace/insights/progress-rows";
import {
  markProgressNoteSeen,
  markProgressNotesSeen,
  markProgressNotesUnseen,
  progressNoteHash,
  seenProgressReviewIds,
} from "../../workspace/work-items/progress-review-state";
import { impactCategoryOf, impactLabels, initialRiskRating } from "../../workspace/work-items/risk-model";
import { riskLikelihoodLabels, readRiskLikelihood } from "../../workspace/work-items/risk-likelihood";
import { ExpandableText } from "../shared/expandable-text";
import { InsightsHeader } from "../shared/insights-header";
import { ModelFields, ProgressBar, runTimeLabel, useInsightModels } from "../shared/model-fields";
import { generateProgressNotes, type ProgressRunProgress } from "./progress-generation";
import { buildTimeline } from "./progress-timeline";

const bandLabels = { low: "Low", medium: "Medium", high: "High", very_high: "Very High" } as const;
const bandColours = {
  low: "bg-emerald-500",
  medium: "bg-amber-400",
  high: "bg-orange-500",
  very_high: "bg-red-600",
} as const;

function noteOf(entry: ProgressEntry | undefined, itemId: string | null): ProgressNote | null {
  if (!entry) return null;
  if (entry.kind === "single") return itemId === null ? entry.note : null;
  return itemId ? (entry.notes[itemId] ?? null) : null;
}

function reviewIdOf(artifactId: string, entry: ProgressEntry | undefined, itemId: string | null): string | null {
  const note = noteOf(entry, itemId);
  if (!note || !entry) return null;
  if (entry.kind === "single") return `progress:${artifactId}:single:${progressNoteHash(note)}`;
  return `progress:${artifactId}:${entry.kind === "perRisk" ? "risk" : "task"}:${itemId}:${progressNoteHash(note)}`;
}

const noteSections = (risk: boolean): Array<[keyof ProgressNote, string]> => [
  ["taskSummary", "Summary"],
  ["howItRelates", "Relation to strategy narrative"],
  ["whyImportant", "Why important to the narrative"],
  ["risks", "Risks to consider"],
  ["waysToAccomplish", risk ? "Ways to mitigate" : "Ways to accomplish the task"],
];

function NoteView({
  note,
  risk,
  emptyText,
  title,
}: {
  note: ProgressNote | null;
  risk: boolean;
  emptyText: string;
  title: string;
}) {
  if (!note) return <p className="text-sm text-fg-muted">{emptyText}</p>;
  return (
    <dl className="grid gap-3 md:grid-cols-2">
      {noteSections(risk).map(([field, label]) => (
        <div key={field} className="rounded-md border border-line p-3">
          <dt className="text-xs font-semibold uppercase text-fg-subtle">{label}</dt>
          <dd>
            <ExpandableText
              text={note[field]}
              action="View full"
              actionLabel={`View full ${label.toLowerCase()}`}
              dialogTitle={`${title}: ${label}`}
            />
          </dd>
        </div>
      ))}
    </dl>
  );
}

function SeverityChart({ risks }: { risks: readonly Task[] }) {
  const counts = { low: 0, medium: 0, high: 0, very_high: 0 };
  for (const risk of risks) counts[riskSeverity(risk)] += 1;
  const most = Math.max(1, ...Object.values(counts));
  return (
    <figure className="space-y-2" aria-label="Severity (impact × likelihood)">
      <figcaption className="text-sm font-semibold">Severity (impact × likelihood)</figcaption>
      {(Object.keys(bandLabels) as Array<keyof typeof bandLabels>).map((band) => (
        <div key={band} className="flex items-center gap-2 text-sm">
          <span className="w-20">{bandLabels[band]}</span>
          <span className="h-3 flex-1 rounded bg-surface-muted">
            <span
              className={cx("block h-3 rounded", bandColours[band])}
              style={{ width: `${(counts[band] / most) * 100}%` }}
            />
          </span>
          <span className="w-6 text-right tabular-nums">{counts[band]}</span>
        </div>
      ))}
      <p className="text-xs text-fg-muted">
        {risks.length === 1 ? "1 risk in this register" : `${risks.length} risks in this register`}
      </p>
    </figure>
  );
}

function BoardColumns({ tasks }: { tasks: readonly Task[] }) {
  const columns: Array<[string, string]> = [
    ["todo", "To Do"],
    ["in_progress", "In Progress"],
    ["done", "Done"],
  ];
  return (
    <div className="grid gap-3 sm:grid-cols-3">
      {columns.map(([status, label]) => {
        const inColumn = tasks.filter((task) => boardColumnOfStatus(task.status) === status);
        return (
          <section key={status} aria-label={label} className="rounded-md border border-line p-2">
            <h4 className="text-xs font-semibold uppercase text-fg-subtle">
              {label} ({inColumn.length})
            </h4>
            <ul className="mt-1 space-y-1 text-sm">
              {inColumn.map((task) => (
                <li key={task.id} className="truncate">
                  {task.title}
                </li>
              ))}
            </ul>
          </section>
        );
      })}
    </div>
  );
}

function TimelineView({ tasks }: { tasks: readonly Task[] }) {
  const timeline = buildTimeline(tasks);
  if (!timeline.hasDates)
    return <p className="text-sm text-fg-muted">Add start and due dates to place tasks on the timeline.</p>;
  const date = (ms: number) => new Date(ms).toLocaleDateString("en-US", { month: "short", day: "numeric" });
  return (
    <div className="space-y-2">
      <p className="text-xs text-fg-muted">Timespan: {timeline.spanLabel}</p>
      <div className="relative space-y-1">
        {timeline.bars.map(({ task, left, width }) => (
          <div key={task.id} className="flex items-center gap-2 text-xs">
            <span className="w-40 truncate">{task.title}</span>
            <span className="relative h-3 flex-1 rounded bg-surface-muted">
              {left === null ? (
                <span className="absolute left-1 text-[10px] text-fg-muted">No dates set</span>
              ) : width === 0 ? (
                <span className="absolute h-3 w-1 bg-accent" style={{ left: `${left}%` }} />
              ) : (
                <span
                  className="absolute h-3 rounded bg-accent/70"
                  style={{ left: `${left}%`, width: `${Math.min(width, 100 - left)}%` }}
                />
              )}
            </span>
          </div>
        ))}
      </div>
      <div className="flex justify-between text-[10px] text-fg-subtle">
        <span>{date(timeline.startMs)}</span>
        <span>{date((timeline.startMs + timeline.endMs) / 2)}</span>
        <span>{date(timeline.endMs)}</span>
      </div>
      <p className="text-[10px] text-accent" style={{ marginLeft: `${timeline.todayPercent}%` }}>
        Today
      </p>
    </div>
  );
}

function ArtifactOverview({ row }: { row: ArtifactProgressRow }) {
  const { artifact, statusCounts, taskRecords } = row;
  return (
    <div className="space-y-3">
      <p className="text-xs font-semibold uppercase text-fg-subtle">Selected artifact</p>
      <h2 className="text-lg font-semibold">{artifact.title}</h2>
      <p className="text-xs text-fg-muted">{artifact.type.replace(/_/g, " ")}</p>
      <p className="text-sm">{artifact.description || "No artifact description provided yet."}</p>
      {artifact.type === "risk_register" ? (
        <SeverityChart risks={taskRecords} />
      ) : artifact.type === "gantt_chart" || artifact.type === "waterfall_chart" ? (
        <TimelineView tasks={taskRecords} />
      ) : artifact.type === "kanban_board" ? (
        <BoardColumns tasks={taskRecords} />
      ) : (
        <dl className="grid grid-cols-4 gap-2 text-sm" aria-label="Task status">
          <div>
            <dt>Done</dt>
            <dd>{statusCounts.done}</dd>
          </div>
          <div>
            <dt>In progress</dt>
            <dd>{statusCounts.inProgress}</dd>
          </div>
          <div>
            <dt>Todo</dt>
            <dd>{statusCounts.todo}</dd>
          </div>
          <div>
            <dt>Complete</dt>
            <dd>{row.completionPercent}%</dd>
          </div>
        </dl>
      )}
    </div>
  );
}

export function ProgressPanel({ project }: { project: Project }) {
  const facts = useProjectInsightFacts(project.id);
  const version = useInsightStorageVersion();
  const queryClient = useQueryClient();
  const assistantSettings = useAssistantSettings().data;
  const rows = useMemo(() => (facts ? buildArtifactProgressRows(facts.artifacts, facts.tasks) : []), [facts]);
  const stored = useMemo(() => shownProgress(project), [project, version]); // eslint-disable-line react-hooks/exhaustive-deps
  const [generated, setGenerated] = useState<Record<string, ProgressEntry> | null>(null);
  const notes = generated ?? stored.notes;
  const seen = useMemo(() => new Set(seenProgressReviewIds(project.id)), [project.id, version]); // eslint-disable-line react-hooks/exhaustive-deps
  const [artifactId, setArtifactId] = useState<string | null>(null);
  const [itemId, setItemId] = useState<string | null>(null);
  const row = rows.find((candidate) => candidate.artifact.id === artifactId) ?? rows[0];
  const [dialogOpen, setDialogOpen] = useState(false);
  const [progress, setProgress] = useState<ProgressRunProgress | null>(null);
  const [scope, setScope] = useState<"all" | "selected">("all");
  const [ticked, setTicked] = useState<string[]>([]);
  const models = useInsightModels(assistantSettings, dialogOpen);
  const [modelValue, setModelValue] = useState("");
  const [reasoningLevel, setReasoningLevel] = useState<ReasoningLevel>(stored.record.reasoningLevel);

  useEffect(() => {
    if (!stored.needsMigration) return;
    writeProgressMetadata(project.id, stored.notes, stored.record)
      .then((updated) => queryClient.setQueryData(queryKeys.project(updated.id), updated))
      .catch(() => undefined);
  }, [project.id, stored, queryClient]);
  useEffect(() => setGenerated(null), [stored]);
  useEffect(() => {
    const reread = () => setGenerated(null);
    window.addEventListener("focus", reread);
    return () => window.removeEventListener("focus", reread);
  }, []);
  useEffect(() => {
    if (!dialogOpen || modelValue) return;
    const offered = models.availableModelOptions.some((option) => option.value === stored.record.modelValue);
    setModelValue(offered ? stored.record.modelValue : models.preferredModelValue);
  }, [dialogOpen, modelValue, models.availableModelOptions, models.preferredModelValue, stored.record.modelValue]);

  const entry = row ? notes[row.artifact.id] : undefined;
  const kind = row ? noteKindOf(row.artifact) : "single";
  const markRead = (artifact: string, item: string | null) => {
    const id = reviewIdOf(artifact, notes[artifact], item);
    if (id && !seen.has(id)) markProgressNoteSeen(project.id, id);
  };
  const choose = (item: string | null) => {
    setItemId(item);
    if (row) markRead(row.artifact.id, item);
  };
  // The read toggle: every unread note of the artifact read, or when none is
  // unread, every one unread again.
  const artifactReviewIds = row
    ? (kind === "single"
        ? [reviewIdOf(row.artifact.id, entry, null)]
        : row.taskRecords.map((task) => reviewIdOf(row.artifact.id, entry, task.id))
      ).filter((id): id is string => id !== null)
    : [];
  const unreadInArtifact = artifactReviewIds.filter((id) => !seen.has(id));
  const toggleRead = () => {
    if (unreadInArtifact.length) markProgressNotesSeen(project.id, unreadInArtifact);
    else markProgressNotesUnseen(project.id, artifactReviewIds);
  };

  const generate = async () => {
    if (!facts || !modelValue) return;
    const chosen = scope === "all" ? rows : rows.filter((candidate) => ticked.includes(candidate.artifact.id));
    try {
      const result = await generateProgressNotes({
        projectId: project.id,
        rows: chosen,
        artifactCount: chosen.length,
        shown: notes,
        context: facts.context,
        modelValue,
        reasoningLevel,
        onProgress: setProgress,
      });
      setGenerated(result.notes);
      void queryClient.invalidateQueries({ queryKey: queryKeys.project(project.id) });
      setDialogOpen(false);
    } finally {
      setProgress(null);
    }
  };

  const lastRun = runTimeLabel(stored.record.lastGeneratedAt);
  const selectedItem = row && itemId ? (row.taskRecords.find((task) => task.id === itemId) ?? null) : null;
  const isRegister = row?.artifact.type === "risk_register";

  return (
    <div className="flex flex-col gap-4">
      <InsightsHeader title="Progress" description="Artifact delivery, completion, and strategy-aware notes">
        <label className="text-sm">
          <span className="sr-only">Select progress artifact</span>
          <select
            aria-label="Select progress artifact"
            className="h-9 rounded-md border border-line bg-surface px-2 text-sm"
            value={row?.artifact.id ?? ""}
            disabled={rows.length === 0}
            onChange={(event) => {
              setArtifactId(event.target.value);
              setItemId(null);
            }}
          >
            {rows.length === 0 && <option value="">No artifacts</option>}
            {rows.map((candidate) => (
              <option key={candidate.artifact.id} value={candidate.artifact.id}>
                {candidate.artifact.title}
              </option>
            ))}
          </select>
        </label>
        <Button onClick={() => setDialogOpen(true)} disabled={progress !== null || rows.length === 0}>
          {progress ? "Generating..." : "Generate notes"}
        </Button>
        <span className="text-xs text-fg-muted">
          Last run <span className="font-medium">{lastRun ?? "No run yet"}</span>
        </span>
      </InsightsHeader>
      {progress && !dialogOpen && (
        <ProgressBar label={`${progress.label} (${progress.processed}/${progress.total})`} percent={progress.percent} />
      )}
      {rows.length === 0 || !row ? (
        <p className="rounded-lg border border-line bg-surface p-4 text-sm">
          No artifacts found. Add a Kanban board, Gantt chart, or risk register to track project progress here.
        </p>
      ) : (
        <div className="grid gap-4 md:grid-cols-[18rem_1fr]">
          <nav aria-label="Progress items" className="space-y-2 rounded-lg border border-line bg-surface p-2">
            <div className="flex items-center justify-between gap-2 px-2">
              <p className="text-xs font-semibold uppercase text-fg-subtle">Overview</p>
              {artifactReviewIds.length > 0 && (
                <button type="button" className="text-xs font-medium text-accent hover:underline" onClick={toggleRead}>
                  {unreadInArtifact.length ? "Mark all as read" : "Mark all as unread"}
                </button>
              )}
            </div>
            <button
              type="button"
              onClick={() => choose(null)}
              className={cx(
                "w-full rounded-md px-2 py-1.5 text-left text-sm hover:bg-surface-muted",
                itemId === null && "bg-surface-muted font-medium",
              )}
            >
              Artifact snapshot
              <span className="block text-xs text-fg-muted">
                {row.statusCounts.total}{" "}
                {isRegister
                  ? row.statusCounts.total === 1
                    ? "risk"
                    : "risks"
                  : row.statusCounts.total === 1
                    ? "task"
                    : "tasks"}{" "}
                mapped
              </span>
            </button>
            <p className="px-2 text-xs font-semibold uppercase text-fg-subtle">{isRegister ? "Risks" : "Tasks"}</p>
            {row.taskRecords.length === 0 && (
              <p className="px-2 text-sm text-fg-muted">
                {isRegister ? "No risks mapped to this register yet." : "No tasks mapped to this artifact yet."}
              </p>
            )}
            {row.taskRecords.map((task) => {
              const id = reviewIdOf(row.artifact.id, entry, task.id);
              return (
                <button
                  key={task.id}
                  type="button"
                  onClick={() => choose(task.id)}
                  className={cx(
                    "w-full rounded-md px-2 py-1.5 text-left text-sm hover:bg-surface-muted",
                    itemId === task.id && "bg-surface-muted font-medium",
                  )}
                >
                  <span className="flex items-center justify-between gap-2">
                    <span className="truncate">{task.title}</span>
                    {id && !seen.has(id) && (
                      <span className="rounded bg-accent/15 px-1.5 text-[10px] font-semibold uppercase text-accent">
                        Unread
                      </span>
                    )}
                  </span>
                  <span className="block text-xs text-fg-muted">
                    {isRegister ? "Risk" : "Task"} · {taskStatusLabels[task.status] ?? task.status}
                  </span>
                </button>
              );
            })}
          </nav>
          <section className="space-y-4 rounded-lg border border-line bg-surface p-4">
            {selectedItem ? (
              <article aria-label={selectedItem.title} className="space-y-3">
                <div className="flex flex-wrap items-center gap-2">
                  <h2 className="text-lg font-semibold">{selectedItem.title}</h2>
                  <span className="rounded-full bg-surface-muted px-2 py-0.5 text-xs">
                    {isRegister ? initialRiskRating(selectedItem) : taskStatusLabels[selectedItem.status]}
                  </span>
                </div>
                <p className="text-xs text-fg-muted">
                  {isRegister
                    ? `${selectedItem.owner || "Unassigned"} · ${impactLabels[impactCategoryOf(selectedItem)]} impact · ${riskLikelihoodLabels[readRiskLikelihood(selectedItem)]}`
                    : `${selectedItem.owner || "Unassigned"} · ${selectedItem.priority} priority · Due ${selectedItem.dueDate ?? "—"}`}
                </p>
                <NoteView
                  note={noteOf(entry, selectedItem.id)}
                  risk={isRegister}
                  title={selectedItem.title}
                  emptyText={
                    isRegister
                      ? "Generate strategy notes for this register to see tailored guidance for this risk."
                      : "Generate strategy notes for this artifact to see tailored guidance for this task."
                  }
                />
              </article>
            ) : (
              <>
                <ArtifactOverview row={row} />
                {kind === "single" && (
                  <NoteView
                    note={noteOf(entry, null)}
                    risk={false}
                    title={row.artifact.title}
                    emptyText="Generate strategy notes for this artifact to see tailored guidance."
                  />
                )}
                {kind !== "single" && row.taskRecords.length > 0 && (
                  <div className="grid gap-2 md:grid-cols-2">
                    {row.taskRecords.map((task) => {
                      const note = noteOf(entry, task.id);
                      return (
                        <button
                          key={task.id}
                          type="button"
                          onClick={() => choose(task.id)}
                          className="rounded-md border border-line p-3 text-left hover:bg-surface-muted"
                        >
                          <span className="block text-sm font-medium">{task.title}</span>
                          <span className="block text-xs text-fg-muted">
                            {note ? note.taskSummary.slice(0, 140) : "No note yet"}
                          </span>
                        </button>
                      );
                    })}
                  </div>
                )}
              </>
            )}
          </section>
        </div>
      )}
      <Modal
        title="Generate progress notes"
        open={dialogOpen}
        onClose={() => {
          if (!progress) setDialogOpen(false);
        }}
        busy={progress !== null}
      >
        <div className="space-y-4">
          <p className="text-sm text-fg-muted">
            Generate artifact notes from mapped tasks and risks, plus strategy narratives.
          </p>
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
            disabled={progress !== null}
            limitedReasoningNote="The selected model has limited reasoning support. Consider a different model for deeper output."
          />
          <fieldset className="space-y-1 text-sm">
            <legend className="font-medium">Artifacts to generate for</legend>
            <label className="flex items-center gap-2">
              <input type="radio" checked={scope === "all"} onChange={() => setScope("all")} /> All artifacts
            </label>
            <label className="flex items-center gap-2">
              <input type="radio" checked={scope === "selected"} onChange={() => setScope("selected")} /> Selected
              artifacts
            </label>
            {scope === "selected" &&
              (rows.length === 0 ? (
                <p>No artifacts available.</p>
              ) : (
                rows.map((candidate) => (
                  <label key={candidate.artifact.id} className="ml-6 flex items-center gap-2">
                    <input
                      type="checkbox"
                      checked={ticked.includes(candidate.artifact.id)}
                      onChange={(event) =>
                        setTicked((list) =>
                          event.target.checked
                            ? [...list, candidate.artifact.id]
                            : list.filter((id) => id !== candidate.artifact.id),
                        )
                      }
                    />
                    {candidate.artifact.title}
                  </label>
                ))
              ))}
          </fieldset>
          {progress && <ProgressBar label={progress.label} percent={progress.percent} />}
          <div className="flex justify-end gap-2">
            <Button variant="secondary" disabled={progress !== null} onClick={() => setDialogOpen(false)}>
              Cancel
            </Button>
            <Button
              onClick={() => void generate()}
              disabled={progress !== null || !modelValue || (scope === "selected" && ticked.length === 0)}
            >
              Generate
            </Button>
          </div>
        </div>
      </Modal>
    </div>
  );
}
