// The "Vector Database" category of the settings page: embedding provider,
// model, dimensions and batch size (edited in the page's draft, saved by its
// Save), and the re-index of every project's knowledge, which runs at once and
// shows its progress.
import { useEffect, useState, type ReactNode } from "react";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { Button, Card, errorMessageOf, showToast } from "../../components";
import {
  queryKeyPrefixes,
  type AssistantSettings,
  type EmbeddingProvider,
  type VectorDatabaseSettings,
} from "../../data";
import { ollamaModelsQuery } from "../../ai";
import { clampBatch, cloudModels, modelField, providerProfile, reindexSummary } from "./embedding-choices";

export interface VectorDatabaseSettingsSectionProps {
  assistant: AssistantSettings;
  draft: VectorDatabaseSettings;
  onChange: (patch: Partial<VectorDatabaseSettings>) => void;
  actions?: ReactNode;
}

const providers: [EmbeddingProvider, string][] = [
  ["ollama", "Ollama"],
  ["openai", "OpenAI"],
  ["anthropic", "Anthropic"],
  ["gemini", "Gemini"],
  ["perplexity", "Perplexity"],
];

const sortedByName = (names: string[]) =>
  [...names].sort((a, b) => a.localeCompare(b, undefined, { numeric: true, sensitivity: "base" }));

type ReindexState =
  | { phase: "idle" }
  | { phase: "running"; done: number; total: number }
  | { phase: "done"; text: string }
  | { phase: "failed" };

function Field({ label, hint, children }: { label: string; hint: string; children: ReactNode }) {
  return (
    <label className="grid gap-1 text-sm">
      <span className="font-medium text-fg">{label}</span>
      <span className="text-xs text-fg-muted">{hint}</span>
      {children}
    </label>
  );
}

export function VectorDatabaseSettingsSection({
  assistant,
  draft,
  onChange,
  actions,
}: VectorDatabaseSettingsSectionProps) {
  const client = useQueryClient();
  const baseUrl = assistant.ollamaBaseUrl.trim();
  const ollama = useQuery({
    ...ollamaModelsQuery(baseUrl),
    select: sortedByName,
    enabled: draft.embeddingProvider === "ollama" && baseUrl !== "",
  });
  const [reindex, setReindex] = useState<ReindexState>({ phase: "idle" });
  const provider = draft.embeddingProvider;
  const profile = providerProfile(provider, draft.ollamaEmbeddingModel);
  const models = provider === "ollama" ? (ollama.data ?? []) : cloudModels[provider];
  const field = modelField[provider];
  const chosen = String(draft[field] ?? "");
  const [batchText, setBatchText] = useState(String(draft.embeddingBatchSize));
  useEffect(() => setBatchText(String(draft.embeddingBatchSize)), [draft.embeddingBatchSize]);

  // A dimension the provider does not support is replaced by its first recommended one.
  useEffect(() => {
    if (!profile.dimensions.includes(draft.embeddingDimensions))
      onChange({ embeddingDimensions: profile.recommended[0] ?? profile.dimensions[0]! });
  }, [provider, draft.embeddingDimensions]); // eslint-disable-line react-hooks/exhaustive-deps

  const runReindex = async () => {
    setReindex({ phase: "running", done: 0, total: 0 });
    showToast("Reindex started", "Knowledge indexing is now in progress.", "info");
    try {
      const { knowledgeService } = await import("../services/knowledge-service");
      const result = await knowledgeService.reindexAllKnowledge((done, total) =>
        setReindex({ phase: "running", done, total }),
      );
      setReindex({ phase: "done", text: `Completed. ${reindexSummary(result)}` });
      showToast("Reindex complete", reindexSummary(result), "success");
      for (const key of [queryKeyPrefixes.knowledgeSearch, queryKeyPrefixes.documents, queryKeyPrefixes.notes])
        void client.invalidateQueries({ queryKey: key });
    } catch (error) {
      console.error(error);
      setReindex({ phase: "failed" });
      showToast("Reindex failed", errorMessageOf(error), "error");
    }
  };

  const status =
    reindex.phase === "idle"
      ? "Ready to run."
      : reindex.phase === "running"
        ? "Reindex in progress..."
        : reindex.phase === "done"
          ? reindex.text
          : "Failed. Check the console for details and try again.";
  const progress =
    reindex.phase === "running"
      ? reindex.total
        ? (reindex.done / reindex.total) * 100
        : 0
      : reindex.phase === "done"
        ? 100
        : 0;
  const firstOption =
    provider === "ollama" && ollama.isFetching
      ? "Loading Ollama models..."
      : models.length
        ? "Select a model"
        : "No models available";

  return (
    <div className="space-y-4">
      <div className="flex items-start justify-between gap-4 border-b border-line pb-4">
        <div className="space-y-1">
          <h2 className="text-lg font-semibold text-fg">Vector Database</h2>
          <p className="text-sm text-fg-muted">
            Configure embedding provider defaults and indexing behavior for the local vector store.
          </p>
        </div>
        {actions && <div className="flex shrink-0 items-center gap-2">{actions}</div>}
      </div>
      <Card className="grid gap-4">
        <Field label="Embedding provider" hint="Select the embedding provider used for vector indexing and search.">
          <select
            aria-label="Embedding provider"
            className="h-9 rounded-md border border-line bg-surface px-2"
            value={provider}
            onChange={(event) => onChange({ embeddingProvider: event.target.value as EmbeddingProvider })}
          >
            {providers.map(([id, label]) => (
              <option key={id} value={id}>
                {label}
              </option>
            ))}
          </select>
        </Field>
        <Field label="Embedding model" hint="Choose the embedding model for the selected provider.">
          <select
            aria-label="Embedding model"
            className="h-9 rounded-md border border-line bg-surface px-2"
            value={models.includes(chosen) ? chosen : ""}
            onChange={(event) => onChange({ [field]: event.target.value } as Partial<VectorDatabaseSettings>)}
          >
            <option value="">{firstOption}</option>
            {models.map((model) => (
              <option key={model} value={model}>
                {model}
              </option>
            ))}
          </select>
        </Field>
        {provider === "ollama" && baseUrl === "" && (
          <p className="text-xs text-fg-muted">Set an Ollama endpoint in Service Providers to load local models.</p>
        )}
        {provider === "ollama" && (
          <p className="text-xs text-amber-600">
            Use an embedding-capable Ollama model. If you choose a generation-only model, indexing and semantic search
            may fail or return poor results.
          </p>
        )}
      </Card>
      <Card className="grid gap-4">
        <div>
          <h3 className="font-medium">Indexing parameters</h3>
          <p className="text-xs text-fg-muted">
            Configure how vectors are generated and how indexing throughput is tuned for the selected provider.
          </p>
        </div>
        <Field
          label="Embedding dimensions"
          hint="Controls vector size. Higher dimensions can improve recall but increase storage and indexing cost."
        >
          <select
            aria-label="Embedding dimensions"
            className="h-9 rounded-md border border-line bg-surface px-2"
            value={String(draft.embeddingDimensions)}
            onChange={(event) => onChange({ embeddingDimensions: Number(event.target.value) })}
          >
            {profile.dimensions.map((value) => (
              <option key={value} value={String(value)}>
                {value}
                {profile.recommended.includes(value) ? " (recommended)" : ""}
              </option>
            ))}
          </select>
          <span className="text-xs text-fg-muted">Supported: {profile.dimensions.join(", ")}</span>
          <span className="text-xs text-fg-muted">Recommended: {profile.recommended.join(", ")}</span>
        </Field>
        <Field
          label="Batch size"
          hint="Number of chunks embedded per request. Lower is more stable; higher is faster when your machine/provider can handle it."
        >
          <input
            aria-label="Batch size"
            type="number"
            className="h-9 w-32 rounded-md border border-line bg-surface px-2"
            value={batchText}
            min={profile.batch[0]}
            max={profile.batch[1]}
            onChange={(event) => setBatchText(event.target.value)}
            onBlur={() => onChange({ embeddingBatchSize: clampBatch(batchText, profile.batch) })}
          />
          <span className="text-xs text-fg-muted">
            Range: {profile.batch[0]} - {profile.batch[1]}
          </span>
          <span className="text-xs text-fg-muted">
            Recommended: {profile.suggestion} ({profile.suggestionLabel})
          </span>
        </Field>
      </Card>
      <Card className="grid gap-3">
        <div>
          <h3 className="font-medium">Knowledge index</h3>
          <p className="text-xs text-fg-muted">
            Rebuild semantic search vectors and refresh extracted text for existing files in all projects. Use this
            after changing dimensions or embedding models.
          </p>
        </div>
        <div
          role="progressbar"
          aria-label="Reindex status"
          aria-valuemin={0}
          aria-valuemax={100}
          aria-valuenow={Math.round(progress)}
          className="h-2 overflow-hidden rounded bg-surface-muted"
        >
          <div className="h-full bg-accent transition-all" style={{ width: `${progress}%` }} />
        </div>
        <div className="flex items-center justify-between gap-3">
          <p className="text-sm text-fg-muted" role="status">
            {status}
          </p>
          <Button onClick={() => void runReindex()} disabled={reindex.phase === "running"}>
            {reindex.phase === "running" ? "Reindexing..." : "Reindex"}
          </Button>
        </div>
      </Card>
    </div>
  );
}
