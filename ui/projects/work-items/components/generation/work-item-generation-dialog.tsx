// The "Generate tasks" / "Generate risks" dialog: a brief, optional context, a
// model and the run's settings. A finished run creates the items (all at
// once) and closes; a failed one stays open with its message; Cancel aborts
// the request and closes without creating anything.
import { useRef, useState } from "react";
import { isAbortError, parseModelChoice, type ReasoningLevel } from "../../../../ai";
import { Button, Modal, TextArea } from "../../../../components";
import { nowIso, reportAction, useAssistantSettings } from "../../../../data";
import { useGenerationModels } from "../../hooks/use-generation-models";
import { useGenerationSources } from "../../hooks/use-generation-sources";
import { useCreateTasks } from "../../../../workspace/work-items/use-tasks";
import { formatCalendarDay } from "../../services/gantt/gantt-calendar";
import {
  generatedTitle,
  generationFailedMessage,
  runWorkItemGeneration,
} from "../../services/generation/work-item-generation";
import type { GeneratedWorkItemKind } from "../../services/generation/work-item-generation-parser";
import { readGenerationCount } from "../../services/generation/work-item-generation-prompts";
import { GenerationSelectionList } from "./generation-selection-list";
import { GenerationSettingsFields, noScheduling, type SchedulingChoice } from "./generation-settings-fields";

export interface WorkItemGenerationDialogProps {
  open: boolean;
  projectId: string;
  onClose: () => void;
  workItemType?: GeneratedWorkItemKind;
}

const pick = <T extends { id: string }>(items: readonly T[], ids: ReadonlySet<string>) =>
  items.filter((item) => ids.has(item.id));

type Selection = { narratives: Set<string>; documents: Set<string>; existingItems: Set<string> };
const ids = (list: readonly { id: string }[]) => new Set(list.map((item) => item.id));

// The form is born with each opening: the brief blank, five items, no
// scheduling, the settings' reasoning level and every loaded source selected
// until the user changes them.
export function WorkItemGenerationDialog({ open, ...props }: WorkItemGenerationDialogProps) {
  return open ? <WorkItemGenerationForm {...props} /> : null;
}

function WorkItemGenerationForm({
  projectId,
  onClose,
  workItemType = "task",
}: Omit<WorkItemGenerationDialogProps, "open">) {
  const kind = workItemType;
  const plural = kind === "risk" ? "risks" : "tasks";
  const settings = useAssistantSettings();
  const models = useGenerationModels(settings.data, true);
  const sources = useGenerationSources(projectId, kind);
  const createTasks = useCreateTasks();
  const [brief, setBrief] = useState("");
  const [count, setCount] = useState("5");
  const [chosenReasoning, setReasoningLevel] = useState<ReasoningLevel | null>(null);
  const [chosenModel, setChosenModel] = useState("");
  const [scheduling, setScheduling] = useState<SchedulingChoice>(noScheduling);
  const [chosenSources, setChosenSources] = useState<Selection | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [running, setRunning] = useState(false);
  const run = useRef<AbortController | null>(null);

  const reasoningLevel = chosenReasoning ?? settings.data?.reasoningLevel ?? "medium";
  const allLoaded = !sources.loading.narratives && !sources.loading.documents && !sources.loading.existingItems;
  const selected: Selection =
    chosenSources ??
    (allLoaded
      ? {
          narratives: ids(sources.lists.narratives),
          documents: ids(sources.lists.documents),
          existingItems: ids(sources.lists.existingItems),
        }
      : { narratives: new Set(), documents: new Set(), existingItems: new Set() });
  const choose = (patch: Partial<Selection>) => setChosenSources({ ...selected, ...patch });

  // A chosen model that is no longer offered falls back to the default.
  const model = models.options.some((option) => option.value === chosenModel) ? chosenModel : models.defaultValue;

  const cancel = () => {
    run.current?.abort();
    run.current = null;
    setRunning(false);
    onClose();
  };

  const generate = async () => {
    if (running || !settings.data) return;
    const controller = new AbortController();
    run.current = controller;
    setRunning(true);
    setError(null);
    const runCount = readGenerationCount(count);
    try {
      const narratives = pick(sources.narratives, selected.narratives);
      const documents = pick(sources.documents, selected.documents);
      const inputs = await runWorkItemGeneration({
        kind,
        count: runCount,
        reasoningLevel,
        brief,
        scheduling: { ...scheduling, ...(kind === "risk" ? noScheduling : {}), today: formatCalendarDay(new Date()) },
        model: parseModelChoice(model),
        settings: settings.data,
        project: sources.project.data,
        sources: {
          existingItems: pick(sources.existingItems, selected.existingItems),
          narratives,
          documents,
        },
        narrativeIds: narratives.map((n) => n.id),
        documentIds: documents.map((d) => d.id),
        signal: controller.signal,
      });
      if (controller.signal.aborted) return;
      await createTasks.mutateAsync(inputs);
      reportAction({
        action: "tasks_generated",
        entityId: `tasks-generated:${projectId}`,
        projectId,
        occurredAt: nowIso(),
        metadata: {
          aiGenerated: true,
          count: inputs.length,
          normalizedContent: `${kind}|${brief.trim()}`.toLowerCase(),
          title: generatedTitle(kind, inputs.length),
        },
      });
      onClose();
    } catch (failure) {
      if (controller.signal.aborted || isAbortError(failure)) return;
      setError(
        failure instanceof Error && failure.message
          ? failure.message
          : typeof failure === "string"
            ? failure
            : generationFailedMessage,
      );
    } finally {
      if (run.current === controller) run.current = null;
      if (!controller.signal.aborted) setRunning(false);
    }
  };

  const canGenerate = !running && model !== "" && brief.trim() !== "";
  return (
    <Modal
      title={kind === "risk" ? "Generate risks" : "Generate tasks"}
      open
      onClose={running ? cancel : onClose}
      busy={running}
      wide
    >
      <div className="space-y-5">
        <section className="space-y-1">
          <h3 className="text-sm font-semibold text-fg">Generation brief</h3>
          <label className="block text-sm">
            <span className="mb-1 block font-medium text-fg">What should be generated? *</span>
            <TextArea
              value={brief}
              disabled={running}
              onChange={(e) => setBrief(e.target.value)}
              placeholder={`Describe the ${plural} you want generated, the outcome, constraints, owners, or source material to focus on.`}
            />
          </label>
          <p className="text-xs text-fg-muted">
            This is the only required input. Selected sources are optional context.
          </p>
        </section>
        <section className="space-y-2">
          <h3 className="text-sm font-semibold text-fg">Optional context</h3>
          <div className="grid gap-3 md:grid-cols-3">
            <GenerationSelectionList
              title="Strategy narratives"
              items={sources.lists.narratives}
              selected={selected.narratives}
              loading={sources.loading.narratives}
              emptyText="No strategy narratives are available yet in this project."
              onChange={(narratives) => choose({ narratives })}
            />
            <GenerationSelectionList
              title="Knowledge documents"
              items={sources.lists.documents}
              selected={selected.documents}
              loading={sources.loading.documents}
              emptyText="No knowledge documents are available yet in this project."
              onChange={(documents) => choose({ documents })}
            />
            <GenerationSelectionList
              title={`Existing ${plural}`}
              items={sources.lists.existingItems}
              selected={selected.existingItems}
              loading={sources.loading.existingItems}
              emptyText={`No existing ${plural} are available yet in this project.`}
              onChange={(existingItems) => choose({ existingItems })}
            />
          </div>
        </section>
        <GenerationSettingsFields
          kind={kind}
          disabled={running}
          modelGroups={models.groups}
          modelsLoading={models.loading}
          model={model}
          onModelChange={setChosenModel}
          count={count}
          onCountChange={setCount}
          reasoningLevel={reasoningLevel}
          onReasoningLevelChange={setReasoningLevel}
          scheduling={scheduling}
          onSchedulingChange={setScheduling}
        />
        {error ? (
          <p
            role="alert"
            className="rounded-md border border-red-500/40 bg-red-500/10 px-3 py-2 text-sm text-red-700 dark:text-red-300"
          >
            {error}
          </p>
        ) : null}
        <div className="flex justify-end gap-2">
          <Button variant="secondary" onClick={running ? cancel : onClose}>
            {running ? "Cancel" : "Close"}
          </Button>
          <Button onClick={() => void generate()} disabled={!canGenerate}>
            {running ? "Generating..." : "Generate"}
          </Button>
        </div>
      </div>
    </Modal>
  );
}
