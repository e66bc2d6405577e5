// The editor of one work item: an Editor tab with the same fields as the
// create form and an Updates tab with a progress timeline, or a read-only
// preview when editing is not allowed. Adding an update also saves what was
// changed in the Editor tab.
import { History } from "lucide-react";
import { useEffect, useEffectEvent, useState } from "react";
import { Button, TextArea, cx, errorMessageOf, showToast } from "../../../../components";
import { createId, formatShortDate, nowIso, type JsonObject, type Task, type UpdateTaskInput } from "../../../../data";
import type { ActionItem } from "../../../../workspace/work-items/artifacts";
import { priorityLabels } from "../../services/kanban-card-fields";
import { parentStatusLabel } from "../../../../workspace/work-items/kanban-columns";
import { riskLikelihoodLabels } from "../../../../workspace/work-items/risk-likelihood";
import { impactLabels, initialRiskRating, residualRiskRating } from "../../../../workspace/work-items/risk-model";
import { formStateOfTask, offeredArtifacts, savePatchOf, type WorkItemFormState } from "../../services/work-item-form";
import {
  dateModeOf,
  difficultyLabels,
  readUpdates,
  updateTime,
  updatesWithNew,
  workItemTypeOf,
} from "../../../../workspace/work-items/work-item-metadata";
import { WorkItemFields } from "./work-item-fields";

export type TaskEditorMode = "editor" | "updates";

export interface WorkItemEditorProps {
  task: Task;
  siblings: readonly Task[];
  actionItems: readonly ActionItem[];
  defaultArtifactId?: string | null;
  allowEditorView?: boolean;
  compact?: boolean;
  defaultMode?: TaskEditorMode;
  mode?: TaskEditorMode;
  onModeChange?(mode: TaskEditorMode): void;
  onSave(patch: UpdateTaskInput): Promise<unknown>;
  onSaved?(): void;
  showModeToggle?: boolean;
}

const updateTimeFormat = new Intl.DateTimeFormat("en-US", {
  month: "short",
  day: "numeric",
  year: "numeric",
  hour: "numeric",
  minute: "2-digit",
});

export function TaskEditorModeToggle({
  mode,
  onChange,
}: {
  mode: TaskEditorMode;
  onChange(mode: TaskEditorMode): void;
}) {
  return (
    <div role="tablist" aria-label="Task detail mode" className="inline-flex rounded-md border border-line p-0.5">
      {(["editor", "updates"] as const).map((entry) => (
        <button
          key={entry}
          type="button"
          role="tab"
          aria-selected={mode === entry}
          onClick={() => onChange(entry)}
          className={cx(
            "rounded px-3 py-1 text-xs font-medium",
            mode === entry ? "bg-accent text-white" : "text-fg-muted hover:bg-surface-muted",
          )}
        >
          {entry === "editor" ? "Editor" : "Updates"}
        </button>
      ))}
    </div>
  );
}

export function WorkItemEditor(props: WorkItemEditorProps) {
  const { task, actionItems, allowEditorView = true, showModeToggle = true } = props;
  const type = workItemTypeOf(task);
  const offered = offeredArtifacts(actionItems, type);
  const [state, setState] = useState<WorkItemFormState>(() => formStateOfTask(task, type, offered));
  const [ownMode, setOwnMode] = useState<TaskEditorMode>(props.defaultMode ?? "editor");
  const [update, setUpdate] = useState("");
  const [saving, setSaving] = useState(false);
  const mode = props.mode ?? ownMode;
  const setMode = (next: TaskEditorMode) => (props.onModeChange ? props.onModeChange(next) : setOwnMode(next));
  const required = offered.some((artifact) => artifact.id === props.defaultArtifactId) ? props.defaultArtifactId : null;
  // A stored change (this editor's save or another view's) refills the form.
  const stamp = task.updatedAt;
  const refill = useEffectEvent(() => setState(formStateOfTask(task, type, offered)));
  useEffect(() => refill(), [stamp]);

  if (!allowEditorView) return <WorkItemPreview task={task} siblings={props.siblings} />;

  async function save(extraMetadata?: JsonObject): Promise<boolean> {
    if (!state.title.trim() || saving) return false;
    setSaving(true);
    try {
      await props.onSave(savePatchOf(task, state, { type, offered, extraMetadata }));
      return true;
    } catch (error) {
      showToast(type === "risk" ? "Could not save risk" : "Could not save task", errorMessageOf(error), "error");
      return false;
    } finally {
      setSaving(false);
    }
  }

  async function addUpdate() {
    const message = update.trim();
    if (!message) return;
    const entry = { id: createId(), message, createdAt: nowIso() };
    if (await save({ updates: updatesWithNew(task, entry) as JsonObject[] })) setUpdate("");
  }

  const updates = readUpdates(task);
  return (
    <div className="flex flex-col gap-3">
      {showModeToggle && <TaskEditorModeToggle mode={mode} onChange={setMode} />}
      {mode === "editor" ? (
        <form
          className="flex flex-col gap-3"
          onSubmit={async (event) => {
            event.preventDefault();
            if (await save()) props.onSaved?.();
          }}
        >
          <WorkItemFields
            type={type}
            state={state}
            onChange={(patch) => setState((current) => ({ ...current, ...patch }))}
            offered={offered}
            requiredArtifactId={required}
            compact={props.compact}
            dependencies={props.siblings.filter((item) => item.id !== task.id)}
          />
          <div className="flex justify-end">
            <Button type="submit" disabled={!state.title.trim() || saving}>
              Save changes
            </Button>
          </div>
        </form>
      ) : (
        <div className="flex flex-col gap-3">
          <label className="flex flex-col gap-1 text-xs font-medium text-fg-muted">
            Add update
            <TextArea
              value={update}
              placeholder="Add a quick update on this task."
              onChange={(event) => setUpdate(event.target.value)}
            />
          </label>
          <div className="flex justify-end">
            <Button disabled={!update.trim() || saving} onClick={() => void addUpdate()}>
              Add update
            </Button>
          </div>
          <section aria-label="History">
            <h3 className="mb-2 flex items-center gap-1 text-sm font-semibold">
              <History className="size-4" aria-hidden /> History
            </h3>
            {updates.length === 0 ? (
              <div className="rounded-md border border-dashed border-line p-4 text-center">
                <p className="font-medium">No updates yet</p>
                <p className="text-xs text-fg-muted">Updates added here will appear as a timeline.</p>
              </div>
            ) : (
              <ol className="flex flex-col gap-2 border-l border-line pl-3">
                {updates.map((entry) => {
                  const time = updateTime(entry);
                  return (
                    <li key={entry.id}>
                      {time && (
                        <time className="text-xs text-fg-subtle" dateTime={entry.createdAt}>
                          {updateTimeFormat.format(time)}
                        </time>
                      )}
                      <p className="text-sm whitespace-pre-line">{entry.message}</p>
                    </li>
                  );
                })}
              </ol>
            )}
          </section>
        </div>
      )}
    </div>
  );
}

function Row({ label, value }: { label: string; value: string }) {
  return (
    <div>
      <dt className="text-xs text-fg-subtle">{label}</dt>
      <dd className="text-sm whitespace-pre-line">{value}</dd>
    </div>
  );
}

export function WorkItemPreview({ task, siblings }: { task: Task; siblings: readonly Task[] }) {
  const type = workItemTypeOf(task);
  const state = formStateOfTask(task, type, []);
  const dependency = siblings.find((item) => item.id === task.parentId)?.title ?? "No dependency";
  const notSet = (value: string) => value.trim() || "Not set";
  const due = formatShortDate(state.dueDate || null);
  return (
    <div className="flex flex-col gap-3">
      <header>
        <h3 className="font-semibold">{type === "risk" ? "Risk details" : "Task details"}</h3>
        <p className="text-xs text-fg-muted">Read-only details.</p>
      </header>
      <dl className="grid grid-cols-2 gap-3">
        <Row label={type === "risk" ? "Risk name" : "Task name"} value={task.title} />
        <Row label="Owner" value={task.owner || "Unassigned"} />
        {type === "risk" ? (
          <>
            <Row label="Risk description" value={state.description.trim() || "No risk description yet."} />
            <Row label="Impact" value={impactLabels[state.impact]} />
            <Row label="Likelihood" value={riskLikelihoodLabels[state.likelihood]} />
            <Row label="Initial risk rating" value={notSet(initialRiskRating(task))} />
            <Row label="Mitigation" value={notSet(state.mitigation)} />
            <Row label="Residual risk rating" value={notSet(residualRiskRating(task))} />
            <Row label="Evaluation" value={notSet(state.evaluation)} />
          </>
        ) : (
          <>
            <Row label="Description" value={task.description.trim() || "No description yet."} />
            <Row label="Status" value={parentStatusLabel(task.status)} />
            <Row label="Priority" value={priorityLabels[task.priority] ?? task.priority} />
            <Row label="Difficulty" value={difficultyLabels[state.difficulty]} />
          </>
        )}
        <Row label="Due / Target Date" value={due} />
        <Row label="Dependency" value={dependency} />
        {dateModeOf(task) === "range" && <Row label="Start Date" value={formatShortDate(task.startDate)} />}
        <Row label="Follow up date" value={formatShortDate(state.followUpDate || null)} />
      </dl>
      <footer className="flex flex-wrap gap-3 border-t border-line pt-2 text-xs text-fg-muted">
        <span>Owner: {task.owner || "Unassigned"}</span>
        {type === "task" && <span>Due / Target: {due}</span>}
        <span>Created: {formatShortDate(task.createdAt)}</span>
      </footer>
    </div>
  );
}
