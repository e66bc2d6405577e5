// The model step of every generation dialog: which model drafts, how hard it
// reasons, and, where the dialog asks for it, the detail and output format.
import { useId } from "react";
import type { OutputFormat, ReasoningLevel, VerbosityLevel } from "../../data";
import type { ModelOption, ModelOptionGroup } from "../services/model-options";

export interface FrameworkGenerationModelStepProps {
  groupedModelOptions: readonly ModelOptionGroup[];
  selectedValue: string;
  selectedOption: ModelOption | undefined;
  loading?: boolean;
  onModelChange: (value: string) => void;
  reasoningLevel: ReasoningLevel;
  onReasoningChange: (level: ReasoningLevel) => void;
  verbosityLevel?: VerbosityLevel;
  onVerbosityChange?: (level: VerbosityLevel) => void;
  outputFormat?: OutputFormat;
  onOutputFormatChange?: (format: OutputFormat) => void;
}

const selectClasses =
  "block h-9 w-full rounded-md border border-line bg-surface px-3 text-sm text-fg focus:outline-none focus:ring-2 focus:ring-accent/40 disabled:opacity-60";

function Choice<T extends string>({
  label,
  value,
  options,
  disabled,
  onChange,
}: {
  label: string;
  value: T;
  options: readonly [T, string][];
  disabled?: boolean;
  onChange: (value: T) => void;
}) {
  const id = useId();
  return (
    <div className="space-y-1">
      <label htmlFor={id} className="block text-sm font-medium text-fg">
        {label}
      </label>
      <select
        id={id}
        className={selectClasses}
        value={value}
        disabled={disabled}
        onChange={(event) => onChange(event.target.value as T)}
      >
        {options.map(([option, text]) => (
          <option key={option} value={option}>
            {text}
          </option>
        ))}
      </select>
    </div>
  );
}

const reasoningChoices: readonly [ReasoningLevel, string][] = [
  ["none", "None"],
  ["low", "Low"],
  ["medium", "Medium"],
  ["high", "High (Recommended)"],
];
const detailChoices: readonly [VerbosityLevel, string][] = [
  ["low", "Low"],
  ["medium", "Medium"],
  ["high", "High"],
];
const formatChoices: readonly [OutputFormat, string][] = [
  ["sentences", "Sentences"],
  ["hybrid", "Hybrid"],
  ["tables-lists", "Tables & Lists"],
];

export function FrameworkGenerationModelStep(props: FrameworkGenerationModelStepProps) {
  const modelId = useId();
  const { selectedOption } = props;
  const reasoningOff = !selectedOption || !selectedOption.reasoningSupported;
  const hint = !selectedOption
    ? "Pick a model to finish configuring generation."
    : selectedOption.reasoningSupported
      ? "High reasoning is recommended when you want deeper structure, fuller field coverage, and stronger detail."
      : "This model does not expose reasoning controls here, so generation will run without a reasoning setting.";
  const empty = props.loading && props.groupedModelOptions.length === 0 ? "Loading models..." : "Select a model";
  return (
    <div className="space-y-4">
      <section className="space-y-2 rounded-lg border border-line p-3">
        <h4 className="text-sm font-semibold text-fg">Generation Model</h4>
        <p className="text-xs text-fg-muted">
          Choose from your AI models. For the most detailed framework, use a model with strong reasoning support and set
          reasoning to High.
        </p>
        <div className="space-y-1">
          <label htmlFor={modelId} className="block text-sm font-medium text-fg">
            Model
          </label>
          <select
            id={modelId}
            className={selectClasses}
            value={props.selectedValue}
            onChange={(event) => props.onModelChange(event.target.value)}
          >
            <option value="">{empty}</option>
            {props.groupedModelOptions.map((group) => (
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
        <Choice
          label="Reasoning"
          value={reasoningOff ? "none" : props.reasoningLevel}
          options={reasoningChoices}
          disabled={reasoningOff}
          onChange={props.onReasoningChange}
        />
        <p className="text-xs text-fg-muted">{hint}</p>
      </section>
      {props.verbosityLevel && props.outputFormat && props.onVerbosityChange && props.onOutputFormatChange && (
        <section className="space-y-2 rounded-lg border border-line p-3">
          <h4 className="text-sm font-semibold text-fg">Response Style</h4>
          <div className="grid grid-cols-2 gap-3">
            <Choice
              label="Detail"
              value={props.verbosityLevel}
              options={detailChoices}
              onChange={props.onVerbosityChange}
            />
            <Choice
              label="Output Format"
              value={props.outputFormat}
              options={formatChoices}
              onChange={props.onOutputFormatChange}
            />
          </div>
        </section>
      )}
    </div>
  );
}
