// The "AI Model" and "Reasoning" pickers of one AI pass: the cloud models and,
// when Ollama lists any, the local ones.
import { useId } from "react";
import type { ReasoningLevel } from "../../data";
import type { PassPicker } from "../hooks/use-meeting-ai-passes";
import { reasoningChoices, type MeetingAiModelGroup } from "../services/meeting-ai-models";

const selectClasses =
  "block h-9 w-full rounded-md border border-line bg-surface px-3 text-sm text-fg focus:outline-none focus:ring-2 focus:ring-accent/40 disabled:opacity-60";

export function PassModelPicker({
  picker,
  groups,
  disabled,
}: {
  picker: PassPicker;
  groups: readonly MeetingAiModelGroup[];
  disabled?: boolean;
}) {
  const modelId = useId();
  const reasoningId = useId();
  return (
    <div className="grid gap-3 sm:grid-cols-[minmax(0,16rem)_minmax(0,10rem)]">
      <div className="space-y-1">
        <label htmlFor={modelId} className="block text-xs font-medium text-fg-muted">
          AI Model
        </label>
        <select
          id={modelId}
          className={selectClasses}
          value={picker.value}
          disabled={disabled}
          onChange={(event) => picker.setValue(event.target.value)}
        >
          {groups.map((group) => (
            <optgroup key={group.label} label={group.label}>
              {group.options.map((option) => (
                <option key={option.value} value={option.value}>
                  {option.label}
                </option>
              ))}
            </optgroup>
          ))}
        </select>
      </div>
      <div className="space-y-1">
        <label htmlFor={reasoningId} className="block text-xs font-medium text-fg-muted">
          Reasoning
        </label>
        <select
          id={reasoningId}
          className={selectClasses}
          value={picker.reasoning}
          disabled={disabled}
          onChange={(event) => picker.setReasoning(event.target.value as ReasoningLevel)}
        >
          {reasoningChoices.map((choice) => (
            <option key={choice.value} value={choice.value}>
              {choice.label}
            </option>
          ))}
        </select>
      </div>
    </div>
  );
}
