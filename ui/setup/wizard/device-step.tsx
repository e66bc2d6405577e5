// The device step: what the device offers for local AI, and which compute
// backends the local Ollama server should prefer, in priority order.
import { Check, Cpu } from "lucide-react";
import { Button, cx } from "../../components";
import type { InstallEnvironment } from "../api/local-ai-commands";
import { platformLabel, toggleableBackends } from "./wizard-steps";
import { Spinner, StepActions, StepHeading } from "./wizard-parts";

export interface DeviceStepProps {
  environment: InstallEnvironment | undefined;
  selectedBackends: string[];
  onToggleBackend: (id: string) => void;
  onBack: () => void;
  onContinue: () => void;
}

function Tile({ label, value }: { label: string; value: string }) {
  return (
    <div className="rounded-lg border border-line bg-surface-muted/50 p-3">
      <div className="text-xs font-medium uppercase tracking-wide text-fg-subtle">{label}</div>
      <div className="mt-1 truncate text-sm font-medium text-fg" title={value}>
        {value}
      </div>
    </div>
  );
}

export function DeviceStep({ environment, selectedBackends, onToggleBackend, onBack, onContinue }: DeviceStepProps) {
  const backends = environment?.computeBackends ?? [];
  return (
    <div className="space-y-6">
      <StepHeading icon={<Cpu className="size-5" aria-hidden />} title="Device profile">
        <p>
          These are the capabilities Tavorin detected on this device. They help choose the right Ollama build and
          compute backends for local AI.
        </p>
      </StepHeading>
      {!environment ? (
        <div className="flex items-center gap-3 text-sm text-fg-muted">
          <Spinner />
          Detecting your device…
        </div>
      ) : (
        <>
          <div className="grid grid-cols-2 gap-3 sm:grid-cols-4">
            <Tile label="Platform" value={platformLabel(environment.os)} />
            <Tile label="Architecture" value={environment.arch || "unknown"} />
            <Tile label="CPU" value={environment.cpuName || "Unknown"} />
            <Tile label="GPU" value={environment.gpuName || "CPU only"} />
          </div>
          {backends.length > 0 && (
            <div className="space-y-3 rounded-lg border border-line p-4">
              <div className="text-sm font-medium text-fg">Ollama compute backends</div>
              <p className="text-sm text-fg-muted">
                Ollama can run on CPU or accelerate with GPU APIs such as Metal, CUDA, Vulkan, or ROCm. Enable the
                backends you want Tavorin to prefer when starting Ollama.
              </p>
              <div className="flex flex-wrap gap-2">
                {backends.map((backend) => {
                  const selected = selectedBackends.includes(backend.id);
                  const toggleable = backend.available && toggleableBackends.includes(backend.id);
                  return (
                    <button
                      key={backend.id}
                      type="button"
                      title={backend.description}
                      aria-pressed={selected}
                      disabled={!backend.available}
                      onClick={() => toggleable && onToggleBackend(backend.id)}
                      className={cx(
                        "flex items-center gap-1.5 rounded-full border px-3 py-1.5 text-xs font-medium transition-colors",
                        selected
                          ? "border-accent bg-accent/10 text-accent"
                          : "border-line text-fg hover:bg-surface-muted",
                        "disabled:cursor-not-allowed disabled:opacity-50",
                      )}
                    >
                      {selected && <Check className="size-3" aria-hidden />}
                      {backend.label}
                      {backend.recommended && backend.available && (
                        <span className="rounded-full bg-emerald-500/15 px-1.5 text-[10px] text-emerald-700 dark:text-emerald-300">
                          Detected
                        </span>
                      )}
                      {!backend.available && <span className="text-[10px] text-fg-subtle">Not detected</span>}
                    </button>
                  );
                })}
              </div>
              <p className="text-xs text-fg-subtle">
                Tavorin uses your highest-priority enabled backend when starting Ollama. CPU remains available as a
                fallback when GPU backends are disabled.
              </p>
            </div>
          )}
        </>
      )}
      <StepActions>
        <Button variant="ghost" onClick={onBack}>
          Back
        </Button>
        <Button onClick={onContinue}>Continue</Button>
      </StepActions>
    </div>
  );
}
