// The composer's model and response controls: the model, the reasoning and
// detail levels, and the model settings (temperature, response variety,
// output format, context window). Each change is saved to the settings at once.
import { SlidersHorizontal } from "lucide-react";
import { memo, useState } from "react";
import { contextWindowChoices, type ModelOption } from "../../ai";
import { Button } from "../../components";
import type {
  AssistantSettings,
  AssistantSettingsPatch,
  OutputFormat,
  ReasoningLevel,
  VerbosityLevel,
} from "../../data";
import {
  contextWindowLabel,
  detailChoices,
  modelChoicePatch,
  modelPickerGroups,
  noModelsText,
  outputFormatChoices,
  reasoningChoices,
  roundedTemperature,
  roundedTopP,
} from "../services/composer/composer-choices";

export interface ComposerControlsProps {
  settings: AssistantSettings;
  options: readonly ModelOption[];
  chat: ModelOption | null;
  onChange: (patch: AssistantSettingsPatch) => void;
}

const selectClasses = "rounded border border-line bg-surface px-2 py-1 text-fg";

export const ComposerControls = memo(function ComposerControls({
  settings,
  options,
  chat,
  onChange,
}: ComposerControlsProps) {
  const [panelOpen, setPanelOpen] = useState(false);
  const groups = modelPickerGroups(options);
  const chosen = (value: string) => {
    const option = options.find((held) => held.value === value);
    if (option) onChange(modelChoicePatch(option));
  };
  return (
    <div className="space-y-2 text-xs text-fg-muted">
      <div className="flex flex-wrap items-center gap-3">
        <label className="flex items-center gap-1">
          Model
          <select
            aria-label="Model"
            title="Model"
            className={selectClasses}
            value={chat?.value ?? ""}
            disabled={options.length === 0}
            onChange={(event) => chosen(event.target.value)}
          >
            {options.length === 0 && <option value="">{noModelsText}</option>}
            {chat && !options.some((option) => option.value === chat.value) && (
              <option value={chat.value}>{chat.label}</option>
            )}
            {options.length > 0 &&
              groups.map((group) => (
                <optgroup key={group.label} label={group.label}>
                  {group.emptyText && (
                    <option disabled value="">
                      {group.emptyText}
                    </option>
                  )}
                  {group.options.map((option) => (
                    <option key={option.value} value={option.value}>
                      {option.label}
                    </option>
                  ))}
                </optgroup>
              ))}
          </select>
        </label>
        <label
          className="flex items-center gap-1"
          title={chat?.reasoningSupported ? undefined : "This model does not reason before it answers."}
        >
          Reasoning
          <select
            aria-label="Reasoning"
            className={selectClasses}
            value={settings.reasoningLevel}
            disabled={!chat?.reasoningSupported}
            onChange={(event) => onChange({ reasoningLevel: event.target.value as ReasoningLevel })}
          >
            {reasoningChoices.map((choice) => (
              <option key={choice.value} value={choice.value}>
                {choice.label}
              </option>
            ))}
          </select>
        </label>
        <label className="flex items-center gap-1">
          Detail
          <select
            aria-label="Detail"
            className={selectClasses}
            value={settings.verbosityLevel}
            onChange={(event) => onChange({ verbosityLevel: event.target.value as VerbosityLevel })}
          >
            {detailChoices.map((choice) => (
              <option key={choice.value} value={choice.value}>
                {choice.label}
              </option>
            ))}
          </select>
        </label>
        <Button
          variant="ghost"
          className="px-2 py-1 text-xs"
          aria-expanded={panelOpen}
          onClick={() => setPanelOpen(!panelOpen)}
        >
          <SlidersHorizontal aria-hidden="true" className="mr-1 h-3.5 w-3.5" />
          Model settings
        </Button>
      </div>
      {panelOpen && <ModelSettingsPanel settings={settings} onChange={onChange} />}
    </div>
  );
});

function ModelSettingsPanel({ settings, onChange }: Pick<ComposerControlsProps, "settings" | "onChange">) {
  const windowIndex = Math.max(0, contextWindowChoices.indexOf(settings.contextWindowSize));
  return (
    <div
      role="group"
      aria-label="Model settings"
      className="grid gap-3 rounded border border-line bg-surface-muted/40 p-3 sm:grid-cols-2"
    >
      <div className="space-y-1">
        <label className="flex items-center gap-2 font-medium text-fg">
          <input
            type="checkbox"
            aria-label="Use temperature"
            checked={settings.temperatureEnabled}
            onChange={(event) => onChange({ temperatureEnabled: event.target.checked })}
          />
          Temperature <span className="ml-auto tabular-nums text-fg-muted">{settings.temperature.toFixed(1)}</span>
        </label>
        <input
          type="range"
          aria-label="Temperature"
          className="w-full"
          min={0}
          max={2}
          step={0.1}
          value={settings.temperature}
          disabled={!settings.temperatureEnabled}
          onChange={(event) => onChange({ temperature: roundedTemperature(Number(event.target.value)) })}
        />
      </div>
      <div className="space-y-1">
        <label className="flex items-center gap-2 font-medium text-fg">
          <input
            type="checkbox"
            aria-label="Use response variety"
            checked={settings.topPEnabled}
            onChange={(event) => onChange({ topPEnabled: event.target.checked })}
          />
          Response Variety <span className="ml-auto tabular-nums text-fg-muted">{settings.topP.toFixed(2)}</span>
        </label>
        <input
          type="range"
          aria-label="Response Variety"
          className="w-full"
          min={0}
          max={1}
          step={0.01}
          value={settings.topP}
          disabled={!settings.topPEnabled}
          onChange={(event) => onChange({ topP: roundedTopP(Number(event.target.value)) })}
        />
      </div>
      <label className="space-y-1">
        <span className="block font-medium text-fg">Output Format</span>
        <select
          aria-label="Output Format"
          className={selectClasses}
          value={settings.assistantOutputFormat}
          onChange={(event) => onChange({ assistantOutputFormat: event.target.value as OutputFormat })}
        >
          {outputFormatChoices.map((choice) => (
            <option key={choice.value} value={choice.value}>
              {choice.label}
            </option>
          ))}
        </select>
      </label>
      <div className="space-y-1">
        <span className="flex font-medium text-fg">
          Context Window
          <span className="ml-auto tabular-nums text-fg-muted">{contextWindowLabel(settings.contextWindowSize)}</span>
        </span>
        <input
          type="range"
          aria-label="Context Window"
          aria-valuetext={contextWindowLabel(settings.contextWindowSize)}
          className="w-full"
          min={0}
          max={contextWindowChoices.length - 1}
          step={1}
          value={windowIndex}
          onChange={(event) => onChange({ contextWindowSize: contextWindowChoices[Number(event.target.value)] })}
        />
      </div>
    </div>
  );
}
