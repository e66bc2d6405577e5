// The hub's "Scenario Mode" card: pick an open task or risk, say what should
// change, ask a model for four scenarios, then write the chosen one into the
// item ("Modify Task"/"Modify Risk") or save it as a decision note through the
// note creation the shell hands in.
import { useEffect, useState } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { assistantChatService, parseModelChoice } from "../../ai";
import { Button, TextArea, cx } from "../../components";
import {
  createId,
  nowIso,
  queryKeys,
  useAssistantSettings,
  type Note,
  type Project,
  type ReasoningLevel,
  type Task,
} from "../../data";
import { ModelFields, useInsightModels } from "../shared/model-fields";
import { HubCardFrame } from "./hub-card-frame";
import { isOpenTask } from "./hub-model";
import type { UpdateTask } from "./hub-task-cards";
import {
  ScenarioError,
  decisionNote,
  generateScenarios,
  itemTypeOf,
  scenarioTaskUpdate,
  type ScenarioId,
  type ScenarioResult,
} from "./scenario-model";

export type CreateNote = (input: {
  title: string;
  projectId: string;
  content: string;
  metadata: Record<string, unknown>;
}) => Promise<Note>;

interface ScenarioModeCardProps {
  projects: readonly Project[];
  fixedProjectId: string | null;
  tasks: readonly Task[];
  updateTask: UpdateTask;
  createNote: CreateNote;
}

const selectClasses = "block h-9 w-full rounded-md border border-line bg-surface px-3 text-sm text-fg";
const scoreColumns = ["Value", "Cost", "Risk", "Schedule", "Stakeholders", "Confidence", "Reversibility"] as const;
const limitedReasoning = "The selected model has limited reasoning support. Reasoning is forced to None.";

export function ScenarioModeCard({ projects, fixedProjectId, tasks, updateTask, createNote }: ScenarioModeCardProps) {
  const client = useQueryClient();
  const settings = useAssistantSettings().data;
  const models = useInsightModels(settings, true);
  const [projectId, setProjectId] = useState(fixedProjectId ?? "");
  const items = tasks.filter((task) => task.projectId === projectId && isOpenTask(task));
  const [itemId, setItemId] = useState("");
  const [change, setChange] = useState("");
  const [modelValue, setModelValue] = useState("");
  const [reasoning, setReasoning] = useState<ReasoningLevel>("high");
  const [busy, setBusy] = useState(false);
  const [status, setStatus] = useState("Before you commit, test the path.");
  const [result, setResult] = useState<ScenarioResult | null>(null);
  const [selectedId, setSelectedId] = useState<ScenarioId | null>(null);
  const project = projects.find((entry) => entry.id === projectId);
  const item = items.find((entry) => entry.id === itemId) ?? items[0];

  useEffect(() => {
    if (!modelValue && models.preferredModelValue) setModelValue(models.preferredModelValue);
  }, [modelValue, models.preferredModelValue]);
  useEffect(() => {
    if (settings?.reasoningLevel) setReasoning(settings.reasoningLevel);
  }, [settings?.reasoningLevel]);
  const option = models.availableModelOptions.find((entry) => entry.value === modelValue);
  const limited = Boolean(option && !option.reasoningSupported);

  const generate = async () => {
    if (!project || !item) return setStatus("Select a project and task/risk to generate analysis.");
    if (!change.trim()) return setStatus("Describe what you want to do differently first.");
    const choice = parseModelChoice(modelValue);
    if (!choice || !settings) return setStatus("Choose a configured local or cloud model before generating.");
    const level: ReasoningLevel = choice.provider === "ollama" || limited ? "none" : reasoning;
    setBusy(true);
    try {
      const keys = settings.apiKeys;
      const apiKeys = {
        openai: keys.openai ?? "",
        anthropic: keys.anthropic ?? "",
        gemini: keys.gemini ?? "",
        perplexity: keys.perplexity ?? "",
      };
      const ask = async (prompt: string) =>
        (
          await assistantChatService.sendMessage({
            apiKeys,
            baseUrl: settings.ollamaBaseUrl,
            messages: [{ id: createId("assistant-message"), role: "user", content: prompt, createdAt: nowIso() }],
            model: choice.modelId,
            provider: choice.provider,
            reasoningLevel: level,
            verbosityLevel: settings.verbosityLevel || "medium",
          })
        ).content;
      const generated = await generateScenarios(ask, {
        projectName: project.name,
        item,
        change: change.trim(),
        provider: choice.provider,
        modelId: choice.modelId,
        reasoningLevel: level,
      });
      setResult(generated);
      setSelectedId(generated.recommendation.scenarioId);
      setStatus(`Generated 4 scenarios with ${choice.provider}/${choice.modelId} (reasoning: ${level}).`);
    } catch (error) {
      const kind =
        error instanceof ScenarioError ? (error.kind === "parse" ? "Parse error" : "Schema error") : "Generation error";
      setStatus(`${kind}: ${(error instanceof Error && error.message) || "Could not generate scenarios."}`);
      setResult(null);
      setSelectedId(null);
    } finally {
      setBusy(false);
    }
  };

  const selected = result?.scenarios.find((scenario) => scenario.id === selectedId) ?? null;
  const itemWord = item ? itemTypeOf(item) : "task";
  const modify = async () => {
    if (!selected || !item) return setStatus("Select a scenario and task/risk first.");
    setBusy(true);
    try {
      await updateTask(item.id, scenarioTaskUpdate(item, selected));
      setStatus(`${itemWord === "risk" ? "Risk" : "Task"} updated with ${selected.name} scenario guidance.`);
    } catch {
      setStatus(`Could not modify ${itemWord} right now.`);
    } finally {
      setBusy(false);
    }
  };
  const saveNote = async () => {
    if (!project || !selected || !result) return setStatus("Select a project and scenario first.");
    setBusy(true);
    try {
      await createNote({ ...decisionNote(result, selected), projectId: project.id });
      await client.invalidateQueries({ queryKey: queryKeys.notes(project.id) });
      setStatus("Saved decision note to project notes.");
    } catch {
      setStatus("Could not save decision note right now.");
    } finally {
      setBusy(false);
    }
  };

  return (
    <HubCardFrame eyebrow="Scenario Mode" title="Decision Cockpit" subtitle="Test a decision before you commit.">
      <div className="grid gap-3 md:grid-cols-2">
        <label className="space-y-1 text-sm">
          <span className="font-medium">Project</span>
          {fixedProjectId ? (
            <p>{project?.name ?? "Project scoped"}</p>
          ) : (
            <select
              aria-label="Scenario project selector"
              className={selectClasses}
              value={projectId}
              onChange={(event) => {
                setProjectId(event.target.value);
                setItemId("");
              }}
            >
              <option value="">Select project</option>
              {projects.map((entry) => (
                <option key={entry.id} value={entry.id}>
                  {entry.name}
                </option>
              ))}
            </select>
          )}
        </label>
        <label className="space-y-1 text-sm">
          <span className="font-medium">Step 1: Select task or risk</span>
          <select
            className={selectClasses}
            value={item?.id ?? ""}
            disabled={!items.length}
            onChange={(event) => setItemId(event.target.value)}
          >
            {!project ? (
              <option value="">Select project first</option>
            ) : !items.length ? (
              <option value="">No active tasks/risks</option>
            ) : (
              items.map((entry) => (
                <option key={entry.id} value={entry.id}>
                  [{itemTypeOf(entry) === "risk" ? "Risk" : "Task"}] {entry.title}
                </option>
              ))
            )}
          </select>
        </label>
      </div>
      <div className="space-y-1 text-sm">
        <span className="font-medium">Step 2: AI model · Step 4: Reasoning level</span>
        <ModelFields
          groups={models.groupedModelOptions}
          loading={models.ollamaModelsLoading}
          modelValue={modelValue}
          onModelChange={setModelValue}
          reasoningLevel={limited ? "none" : reasoning}
          onReasoningChange={setReasoning}
          limitedReasoningNote={limitedReasoning}
          disabled={busy}
        />
        <p className="text-xs text-fg-subtle">
          For best results, choose a model with advanced reasoning and set reasoning to High.
        </p>
      </div>
      <label className="space-y-1 text-sm">
        <span className="font-medium">Step 3: What do you want to do differently with this task/risk?</span>
        <TextArea
          value={change}
          onChange={(event) => setChange(event.target.value)}
          rows={3}
          placeholder="Describe what to change, what outcome you want, and constraints."
        />
      </label>
      <div className="flex flex-wrap items-center gap-2">
        <Button onClick={() => void generate()} disabled={busy}>
          {busy ? "Generating..." : "Generate"}
        </Button>
        <span role="status" className="text-sm text-fg-muted">
          {busy ? "Working" : status}
        </span>
        <span className="ml-auto text-xs text-fg-subtle">
          {project ? "LLM analysis ready (cloud or local)" : "Select a project to enable write actions"}
        </span>
      </div>
      {result && (
        <>
          <div role="group" aria-label="Scenarios" className="grid gap-2 md:grid-cols-4">
            {result.scenarios.map((scenario) => (
              <button
                key={scenario.id}
                type="button"
                aria-pressed={scenario.id === selectedId}
                onClick={() => setSelectedId(scenario.id)}
                className={cx(
                  "flex flex-col gap-1 rounded-lg border p-3 text-left text-sm",
                  scenario.id === selectedId ? "border-accent bg-accent/10" : "border-line",
                )}
              >
                <span className="font-semibold">
                  {scenario.name}
                  {scenario.id === result.recommendation.scenarioId && (
                    <span className="ml-1 text-xs text-accent">Recommended</span>
                  )}
                </span>
                <span className="text-fg-muted">{scenario.summary}</span>
                <span className="text-xs">
                  Value {scenario.score.value}/5 · Cost {scenario.score.cost} · Risk {scenario.score.risk}
                </span>
                <span className="text-xs">
                  Schedule {scenario.score.scheduleImpact} · Stakeholders {scenario.score.stakeholderImpact}
                </span>
                <span className="text-xs">
                  Confidence {scenario.score.confidence} · Reversibility {scenario.score.reversibility}
                </span>
              </button>
            ))}
          </div>
          <table className="w-full text-left text-sm">
            <thead>
              <tr>
                <th>Scenario</th>
                {scoreColumns.map((column) => (
                  <th key={column}>{column}</th>
                ))}
                <th>Status</th>
              </tr>
            </thead>
            <tbody>
              {result.scenarios.map((scenario) => (
                <tr key={scenario.id}>
                  <td>{scenario.name}</td>
                  <td>{scenario.score.value}/5</td>
                  <td>{scenario.score.cost}</td>
                  <td>{scenario.score.risk}</td>
                  <td>{scenario.score.scheduleImpact}</td>
                  <td>{scenario.score.stakeholderImpact}</td>
                  <td>{scenario.score.confidence}</td>
                  <td>{scenario.score.reversibility}</td>
                  <td>{scenario.id === result.recommendation.scenarioId ? "Recommended" : "Alternative"}</td>
                </tr>
              ))}
            </tbody>
          </table>
          <section aria-label="Recommended Path" className="rounded-lg border border-line p-3 text-sm">
            <h3 className="font-semibold">Recommended Path: {result.recommendation.scenarioName}</h3>
            <p>{result.recommendation.reason}</p>
            <p>Tradeoff: {result.recommendation.tradeoff}</p>
            <p>When not to choose: {result.recommendation.avoidWhen}</p>
            <p>Confidence: {result.recommendation.confidence}</p>
          </section>
          {selected && (
            <div className="grid gap-3 text-sm md:grid-cols-2">
              <section aria-label="Assumptions">
                <h3 className="font-semibold">Assumptions</h3>
                <ul>
                  {selected.assumptions.map((entry, index) => (
                    <li key={index}>
                      {entry.text} · Confidence: {entry.confidence} · Validate: {entry.validation}
                    </li>
                  ))}
                </ul>
              </section>
              <section aria-label="Risks">
                <h3 className="font-semibold">Risks</h3>
                <ul>
                  {selected.risks.map((entry, index) => (
                    <li key={index}>
                      {entry.text} · Severity: {entry.severity} · Mitigation: {entry.mitigation}
                    </li>
                  ))}
                </ul>
              </section>
            </div>
          )}
          <div className="flex gap-2">
            <Button variant="secondary" disabled={busy} onClick={() => void modify()}>
              {itemWord === "risk" ? "Modify Risk" : "Modify Task"}
            </Button>
            <Button variant="secondary" disabled={busy} onClick={() => void saveNote()}>
              Save Decision Note
            </Button>
          </div>
        </>
      )}
    </HubCardFrame>
  );
}
