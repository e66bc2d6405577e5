// The "Generation settings" fields of the generation dialog: model, count,
// reasoning level and, for tasks, the scheduling options.
import type { ModelOptionGroup, ReasoningLevel } from "../../../../ai";
import { TextInput } from "../../../../components";
import { generationCountMax, readGenerationCount } from "../../services/generation/work-item-generation-prompts";
import type { GeneratedWorkItemKind } from "../../services/generation/work-item-generation-parser";

export interface SchedulingChoice {
  setStartDateToday: boolean;
  includeDueTargetDates: boolean;
  includeFollowUpDates: boolean;
}

export const noScheduling: SchedulingChoice = {
  setStartDateToday: false,
  includeDueTargetDates: false,
  includeFollowUpDates: false,
};

const reasoningLevels: { value: ReasoningLevel; label: string }[] = [
  { value: "none", label: "None" },
  { value: "low", label: "Low" },
  { value: "medium", label: "Medium" },
  { value: "high", label: "High" },
];

const schedulingLabels: { key: keyof SchedulingChoice; label: string }[] = [
  { key: "setStartDateToday", label: "Start today" },
  { key: "includeDueTargetDates", label: "Due / target dates" },
  { key: "includeFollowUpDates", label: "Follow-up dates" },
];

const selectClasses =
  "h-9 w-full rounded-md border border-line bg-surface px-2 text-sm text-fg focus:border-accent focus:outline-none";

export interface GenerationSettingsFieldsProps {
  kind: GeneratedWorkItemKind;
  disabled: boolean;
  modelGroups: ModelOptionGroup[];
  modelsLoading: boolean;
  model: string;
  onModelChange: (value: string) => void;
  count: string;
  onCountChange: (text: string) => void;
  reasoningLevel: ReasoningLevel;
  onReasoningLevelChange: (level: ReasoningLevel) => void;
  scheduling: SchedulingChoice;
  onSchedulingChange: (choice: SchedulingChoice) => void;
}

export function GenerationSettingsFields(props: GenerationSettingsFieldsProps) {
  const { kind, disabled } = props;
  const noModels = !props.modelsLoading && props.modelGroups.length === 0;
  return (
    <section className="space-y-3">
      <h3 className="text-sm font-semibold text-fg">Generation settings</h3>
      <div className="grid gap-3 sm:grid-cols-3">
        <label className="block text-sm">
          <span className="mb-1 block font-medium text-fg">Model</span>
          <select
            className={selectClasses}
            value={props.model}
            disabled={disabled || noModels}
            onChange={(e) => props.onModelChange(e.target.value)}
          >
            {props.modelsLoading ? <option value="">Loading models...</option> : null}
            {noModels ? <option value="">No enabled models available</option> : null}
            {props.modelGroups.map((group) => (
              <optgroup key={group.label} label={group.label}>
                {group.options.map((option) => (
                  <option key={option.value} value={option.value}>
                    {option.label}
                  </option>
                ))}
              </optgroup>
            ))}
          </select>
          <span className="mt-1 block text-xs text-fg-muted">Uses enabled local/cloud models from Settings.</span>
        </label>
        <label className="block text-sm">
          <span className="mb-1 block font-medium text-fg">{kind === "risk" ? "Risk count" : "Task count"}</span>
          <TextInput
            inputMode="numeric"
            value={props.count}
            disabled={disabled}
            onChange={(e) => props.onCountChange(e.target.value)}
            onBlur={() => props.onCountChange(String(readGenerationCount(props.count)))}
          />
          <span className="mt-1 block text-xs text-fg-muted">1 to {generationCountMax}.</span>
        </label>
        <label className="block text-sm">
          <span className="mb-1 block font-medium text-fg">Reasoning level</span>
          <select
            className={selectClasses}
            value={props.reasoningLevel}
            disabled={disabled}
            onChange={(e) => props.onReasoningLevelChange(e.target.value as ReasoningLevel)}
          >
            {reasoningLevels.map((level) => (
              <option key={level.value} value={level.value}>
                {level.label}
              </option>
            ))}
          </select>
          <span className="mt-1 block text-xs text-fg-muted">Current run only.</span>
        </label>
      </div>
      {kind === "task" ? (
        <fieldset>
          <legend className="text-sm font-medium text-fg">Scheduling</legend>
          <p className="mb-1 text-xs text-fg-muted">Ask the generator to populate dates for Kanban and Gantt views.</p>
          <div className="flex flex-wrap gap-4">
            {schedulingLabels.map(({ key, label }) => (
              <label key={key} className="flex items-center gap-2 text-sm text-fg">
                <input
                  type="checkbox"
                  checked={props.scheduling[key]}
                  disabled={disabled}
                  onChange={(e) => props.onSchedulingChange({ ...props.scheduling, [key]: e.target.checked })}
                />
                {label}
              </label>
            ))}
          </div>
        </fieldset>
      ) : null}
    </section>
  );
}
