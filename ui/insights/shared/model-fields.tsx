// The model and reasoning choices of an insight generation dialog, over the
// shared model lists (local models of the Ollama server while the dialog is
// open, cloud models whose keys are usable).
import { useId } from "react";
import { useFrameworkGenerationModels, type ModelOption } from "../../ai";
import type { AssistantSettings, ReasoningLevel } from "../../data";
import { useMarluxAvailable } from "../../workspace/auth/use-marlux-available";

const selectClasses =
  "block h-9 w-full rounded-md border border-line bg-surface px-3 text-sm text-fg disabled:opacity-60";
const levels: Array<[ReasoningLevel, string]> = [
  ["none", "None"],
  ["low", "Low"],
  ["medium", "Medium"],
  ["high", "High"],
];

export function useInsightModels(settings: AssistantSettings | undefined, open: boolean) {
  const marluxAvailable = useMarluxAvailable();
  return useFrameworkGenerationModels({ assistantSettings: settings, enabled: open, marluxAvailable });
}

export interface ModelFieldsProps {
  groups: ReturnType<typeof useInsightModels>["groupedModelOptions"];
  loading: boolean;
  modelValue: string;
  onModelChange: (value: string) => void;
  reasoningLevel: ReasoningLevel;
  onReasoningChange: (level: ReasoningLevel) => void;
  disabled?: boolean;
  limitedReasoningNote: string;
}

export function ModelFields(props: ModelFieldsProps) {
  const modelId = useId();
  const levelId = useId();
  const options = props.groups.flatMap((group) => group.options);
  const selected: ModelOption | undefined = options.find((option) => option.value === props.modelValue);
  return (
    <div className="space-y-3">
      <div className="space-y-1">
        <label htmlFor={modelId} className="block text-sm font-medium text-fg">
          AI model
        </label>
        {options.length === 0 ? (
          <p className="text-sm text-fg-muted">
            {props.loading ? "Loading models..." : "No configured models available"}
          </p>
        ) : (
          <select
            id={modelId}
            className={selectClasses}
            value={props.modelValue}
            disabled={props.disabled}
            onChange={(event) => props.onModelChange(event.target.value)}
          >
            {props.groups.map((group) => (
              <optgroup key={group.label} label={group.label}>
                {group.options.map((option) => (
                  <option key={option.value} value={option.value}>
                    {option.label}
                  </option>
                ))}
              </optgroup>
            ))}
          </select>
        )}
      </div>
      <div className="space-y-1">
        <label htmlFor={levelId} className="block text-sm font-medium text-fg">
          Reasoning level
        </label>
        <select
          id={levelId}
          className={selectClasses}
          value={props.reasoningLevel}
          disabled={props.disabled}
          onChange={(event) => props.onReasoningChange(event.target.value as ReasoningLevel)}
        >
          {levels.map(([level, label]) => (
            <option key={level} value={level}>
              {label}
            </option>
          ))}
        </select>
      </div>
      {selected && !selected.reasoningSupported && (
        <p className="text-xs text-amber-700 dark:text-amber-300">{props.limitedReasoningNote}</p>
      )}
      {selected && (
        <p className="text-xs text-fg-muted">
          Generating with <span className="font-medium">{selected.providerLabel}</span> /{" "}
          <span className="font-mono">{selected.id}</span>
        </p>
      )}
    </div>
  );
}

export function ProgressBar({ label, percent }: { label: string; percent: number }) {
  return (
    <div className="space-y-1" aria-live="polite">
      <div className="flex justify-between text-xs text-fg-muted">
        <span>{label}</span>
        <span>{percent}% complete</span>
      </div>
      <div
        role="progressbar"
        aria-label={label}
        aria-valuenow={percent}
        aria-valuemin={0}
        aria-valuemax={100}
        className="h-2 rounded bg-surface-muted"
      >
        <div className="h-2 rounded bg-accent transition-all" style={{ width: `${percent}%` }} />
      </div>
    </div>
  );
}

// "Mar 4, 9:05 AM": the run times of the headers.
export const runTimeLabel = (iso: string | null) => {
  if (!iso) return null;
  const time = new Date(iso);
  return Number.isNaN(time.getTime())
    ? null
    : time.toLocaleString("en-US", { month: "short", day: "numeric", hour: "numeric", minute: "2-digit" });
};
