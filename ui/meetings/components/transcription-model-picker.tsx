// The Capture step's engine choice: the model list (Cloud, then Local), the
// download button and runtime button of a local model, and the line that says
// what the chosen model needs or costs.
import { useEffect, useRef, useState } from "react";
import { Check, ChevronDown, Cpu, Download, RefreshCw, X } from "lucide-react";
import { Button, cx } from "../../components";
import { tolvanTierOf, tolvanTierShortLabel } from "../../ai";
import { downloadingHelp, type ModelDownloadState } from "../services/model-downloads";
import {
  isOptionAvailable,
  openAiPricePerMinute,
  transcriptionModelOptions,
  transcriptionOption,
  type ModelAccess,
  type TranscriptionModelOption,
} from "../services/transcription-models";

export interface ModelPickerProps {
  selected: string;
  access: ModelAccess;
  stateOf: (value: string) => ModelDownloadState;
  runtimeLabel: string;
  onSelect: (value: string) => void;
  onDownload: (option: TranscriptionModelOption) => void;
  onCancelDownload: (value: string) => void;
  onOpenRuntime: () => void;
}

function optionLabel(option: TranscriptionModelOption, state: ModelDownloadState): string {
  if (option.group === "Cloud") return option.label;
  if (option.comingSoon) return `${option.label} (coming soon)`;
  if (state.status === "downloaded") return `${option.label} ✓`;
  if (state.status === "downloading") return `${option.label} (downloading…)`;
  return `${option.label} — ${option.approximateSize}`;
}

function withoutFinalStop(text: string): string {
  return text.replace(/\.\s*$/, "");
}

export function modelHelpText(
  option: TranscriptionModelOption,
  state: ModelDownloadState,
  runtimeLabel: string,
): string {
  if (option.group === "Local") {
    if (option.comingSoon) return "This model is not available yet. Choose Whisper or a cloud model.";
    if (state.status === "downloaded") return `Model is downloaded and ready to use locally. Runtime: ${runtimeLabel}.`;
    if (state.status === "downloading") return downloadingHelp(state);
    if (state.status === "error")
      return `Download failed: ${withoutFinalStop(state.error ?? "Download failed.")}. Try again.`;
    return `Download required (${option.approximateSize}) before this model can transcribe.`;
  }
  const tier = tolvanTierOf(option.value);
  if (tier) {
    return `Tolvan usage: ${tier.creditsPerMin} credit/min (${tolvanTierShortLabel(tier)}). Transcripts stay on this device; session metadata syncs to your account.`;
  }
  const price = openAiPricePerMinute[option.value] ?? 0;
  return `Estimated cloud transcription cost: ~$${price.toFixed(3)}/min audio (OpenAI list pricing).`;
}

function DownloadButton({
  option,
  state,
  onDownload,
  onCancel,
}: {
  option: TranscriptionModelOption;
  state: ModelDownloadState;
  onDownload: () => void;
  onCancel: () => void;
}) {
  const [hover, setHover] = useState(false);
  if (state.status === "downloading") {
    return (
      <Button
        variant="secondary"
        onClick={onCancel}
        aria-label={`Cancel download of ${option.label}`}
        title="Cancel download"
      >
        {Math.floor(state.progress)}%<X size={14} />
      </Button>
    );
  }
  if (state.status === "downloaded") {
    return (
      <Button
        variant="secondary"
        onClick={onDownload}
        onMouseEnter={() => setHover(true)}
        onMouseLeave={() => setHover(false)}
        onFocus={() => setHover(true)}
        onBlur={() => setHover(false)}
        aria-label={`Refetch ${option.label}`}
      >
        {hover ? (
          <>
            <RefreshCw size={14} />
            Refetch
          </>
        ) : (
          <>
            <Check size={14} />
            Ready
          </>
        )}
      </Button>
    );
  }
  return (
    <Button variant="secondary" onClick={onDownload}>
      {state.status === "error" ? (
        <>
          <RefreshCw size={14} />
          Retry
        </>
      ) : (
        <>
          <Download size={14} />
          Download
        </>
      )}
    </Button>
  );
}

function useCloseOnOutsideClick(open: boolean, close: () => void) {
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!open) return;
    const onDown = (event: MouseEvent) => {
      if (box.current && !box.current.contains(event.target as Node)) close();
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") close();
    };
    window.addEventListener("mousedown", onDown);
    window.addEventListener("keydown", onKey);
    return () => {
      window.removeEventListener("mousedown", onDown);
      window.removeEventListener("keydown", onKey);
    };
  }, [open, close]);
  return box;
}

export function TranscriptionModelPicker(props: ModelPickerProps) {
  const { selected, access, stateOf, runtimeLabel } = props;
  const [open, setOpen] = useState(false);
  const box = useCloseOnOutsideClick(open, () => setOpen(false));
  const option = transcriptionOption(selected);
  const label = option ? optionLabel(option, stateOf(option.value)) : "selected model";
  const choose = (value: string) => {
    setOpen(false);
    props.onSelect(value);
  };
  const group = (name: "Cloud" | "Local") => (
    <div role="group" aria-label={name}>
      <p className="px-3 pb-1 pt-2 text-xs font-semibold uppercase text-fg-muted">{name}</p>
      {transcriptionModelOptions
        .filter((entry) => entry.group === name)
        .map((entry) => {
          const available = isOptionAvailable(entry, access);
          return (
            <button
              key={entry.value}
              type="button"
              role="option"
              aria-selected={entry.value === selected}
              aria-disabled={!available}
              disabled={!available}
              onClick={() => choose(entry.value)}
              className={cx(
                "block w-full px-3 py-1.5 text-left text-sm",
                available ? "hover:bg-surface-muted" : "cursor-not-allowed text-fg-muted opacity-60",
                entry.value === selected && "bg-surface-muted font-medium",
              )}
            >
              {optionLabel(entry, stateOf(entry.value))}
            </button>
          );
        })}
    </div>
  );
  const local = option?.group === "Local";
  return (
    <div className="flex flex-col gap-2">
      <span id="transcription-model-label" className="text-sm font-medium">
        Transcription Model
      </span>
      <div className="flex flex-wrap items-center gap-2">
        <div ref={box} className="relative w-[360px]">
          <button
            type="button"
            aria-haspopup="listbox"
            aria-expanded={open}
            aria-labelledby="transcription-model-label transcription-model-value"
            onClick={() => setOpen((was) => !was)}
            className="flex h-9 w-full items-center justify-between gap-2 rounded-md border border-line bg-surface px-3 text-left text-sm"
          >
            <span id="transcription-model-value" className="truncate">
              {label}
            </span>
            <ChevronDown size={16} className="shrink-0 text-fg-muted" />
          </button>
          {open && (
            <div
              role="listbox"
              aria-label="Transcription Model"
              className="absolute z-20 mt-1 max-h-[32rem] w-full overflow-auto rounded-md border border-line bg-surface py-1 shadow-lg"
            >
              {group("Cloud")}
              {group("Local")}
            </div>
          )}
        </div>
        {local && option && !option.comingSoon && (
          <DownloadButton
            option={option}
            state={stateOf(option.value)}
            onDownload={() => props.onDownload(option)}
            onCancel={() => props.onCancelDownload(option.value)}
          />
        )}
        {local && (
          <Button
            variant="ghost"
            onClick={props.onOpenRuntime}
            aria-label="Local transcription options"
            title="Local transcription options"
          >
            <Cpu size={14} />
            {runtimeLabel}
          </Button>
        )}
      </div>
      {option && (
        <p className="text-xs text-fg-muted" data-testid="transcription-model-help">
          {modelHelpText(option, stateOf(option.value), runtimeLabel)}
        </p>
      )}
    </div>
  );
}
