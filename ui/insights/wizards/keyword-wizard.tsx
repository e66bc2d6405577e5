// "Generate Keywords": the chosen model proposes news filter keywords from the
// selected strategy narratives and knowledge documents; the panel saves them.
import { useState } from "react";
import { parseModelChoice } from "../../ai";
import { Button, Modal } from "../../components";
import { nowIso, reportAction, type Project } from "../../data";
import { useWizardContext, useWizardModel } from "./use-wizard-context";
import { requestWizardReply } from "./wizard-chat";
import { ModelChoice, SelectionList } from "./wizard-parts";
import { keywordSchema, keywordSystemPrompt, keywordUserPrompt, parseKeywordAnswer } from "./wizard-prompts";

const wait = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
const first56 = (text: string) => text.slice(0, 56);

interface KeywordWizardProps {
  open: boolean;
  project: Project;
  onClose: () => void;
  onKeywords: (keywords: string[]) => void;
}

// The form is born with each opening, so every opening starts from the first
// step with every source selected.
export function KeywordWizard({ open, ...props }: KeywordWizardProps) {
  return open ? <KeywordWizardForm {...props} /> : null;
}

function KeywordWizardForm({ project, onClose, onKeywords }: Omit<KeywordWizardProps, "open">) {
  const context = useWizardContext(project);
  const model = useWizardModel("high");
  const [progress, setProgress] = useState<{ label: string; percent: number } | null>(null);
  const [error, setError] = useState<string | null>(null);
  const running = progress !== null;

  const close = () => {
    if (running) return;
    onClose();
  };

  const generate = async () => {
    const narratives = context.narratives.filter((entry) => context.narrativeSelection.selected.has(entry.id));
    const documents = context.documents.filter((entry) => context.documentSelection.selected.has(entry.id));
    if (!model.modelValue) return setError("Choose a model before generating.");
    if (narratives.length + documents.length === 0)
      return setError("Select at least one strategy narrative or knowledge document.");
    const choice = parseModelChoice(model.modelValue);
    if (!choice) return setError("Invalid model selection.");
    if (choice.provider === "ollama" && !(model.settings?.ollamaBaseUrl ?? "").trim())
      return setError("Configure Ollama base URL in settings.");
    setError(null);
    const total = Math.max(1, narratives.length + documents.length + 1);
    let done = 0;
    const step = async (label: string) => {
      done += 1;
      setProgress({ label, percent: Math.min(99, Math.round((done / total) * 100)) });
      await wait(35);
    };
    try {
      setProgress({ label: "Preparing…", percent: 0 });
      await wait(60);
      for (const narrative of narratives) await step(`Strategy narrative: ${first56(narrative.title)}`);
      for (const document of documents) await step(`Knowledge doc: ${first56(document.name)}`);
      setProgress({ label: "Calling model…", percent: 92 });
      const answer = await requestWizardReply({
        settings: model.settings,
        modelValue: model.modelValue,
        systemPrompt: keywordSystemPrompt,
        userPrompt: keywordUserPrompt(project.name, narratives, documents),
        schema: keywordSchema,
        ollamaOptions: { temperature: 0.35, num_predict: 1200 },
        reasoningLevel: model.reasoningLevel,
        verbosityLevel: model.settings?.verbosityLevel ?? "medium",
      });
      const keywords = parseKeywordAnswer(answer);
      setProgress({ label: "Complete.", percent: 100 });
      await wait(120);
      reportAction({
        action: "news_keywords_generated",
        entityId: `news-keywords:${project.id}`,
        projectId: project.id,
        occurredAt: nowIso(),
        metadata: {
          aiGenerated: true,
          count: keywords.length,
          normalizedContent: keywords.join("|").toLowerCase(),
          title: "News keywords generated",
        },
      });
      setProgress(null);
      onKeywords(keywords);
      onClose();
    } catch (failure) {
      setProgress(null);
      setError(failure instanceof Error && failure.message ? failure.message : "Keyword generation failed.");
    }
  };

  return (
    <Modal title="Generate Keywords" open onClose={close} busy={running} wide>
      <div className="flex flex-col gap-3">
        <p className="text-sm text-fg-muted">
          Pick the strategy narratives and knowledge documents that describe this project, and a model proposes keywords
          to filter its news feed.
        </p>
        <div className="grid gap-3 md:grid-cols-2">
          <SelectionList title="Strategy narratives" selection={context.narrativeSelection} />
          <SelectionList title="Knowledge documents" selection={context.documentSelection} />
        </div>
        <ModelChoice
          model={model}
          emptyHint="Enable at least one cloud or local model in Settings to generate keywords."
        />
        {progress && (
          <div role="status" className="flex flex-col gap-1 text-sm">
            <span>{progress.label}</span>
            <div className="h-2 overflow-hidden rounded bg-surface-muted">
              <div className="h-full bg-accent" style={{ width: `${progress.percent}%` }} />
            </div>
          </div>
        )}
        {error && (
          <p role="alert" className="text-sm text-red-600">
            {error}
          </p>
        )}
        <div className="flex justify-end gap-2">
          <Button variant="secondary" onClick={close} disabled={running}>
            Close
          </Button>
          <Button onClick={() => void generate()} disabled={running}>
            {running ? "Generating..." : "Generate keywords"}
          </Button>
        </div>
      </div>
    </Modal>
  );
}
