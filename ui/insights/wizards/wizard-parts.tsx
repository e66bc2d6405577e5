// Pieces both news feed dialogs show: a selectable list of context items and
// the model step.
import { FrameworkGenerationModelStep } from "../../ai";
import { Button } from "../../components";
import type { Selection } from "./use-wizard-context";
import type { WizardModel } from "./use-wizard-context";

const description = (text: string) => {
  const collapsed = text.replace(/\s+/g, " ").trim();
  if (!collapsed) return "No summary available.";
  return collapsed.length > 240 ? `${collapsed.slice(0, 239).trim()}…` : collapsed;
};

export function SelectionList({ title, selection }: { title: string; selection: Selection }) {
  return (
    <section aria-label={title} className="flex flex-col gap-2 rounded-lg border border-line p-3">
      <div className="flex flex-wrap items-center justify-between gap-2">
        <h4 className="text-sm font-semibold">{title}</h4>
        <span className="text-xs text-fg-muted">{`${selection.selected.size} of ${selection.items.length} selected`}</span>
        <div className="flex gap-1">
          <Button variant="ghost" onClick={selection.all}>
            Select all
          </Button>
          <Button variant="ghost" onClick={selection.clear}>
            Clear
          </Button>
        </div>
      </div>
      {selection.loading ? (
        <p className="text-sm text-fg-muted">Loading selections...</p>
      ) : selection.items.length === 0 ? (
        <p className="text-sm text-fg-muted">Nothing to select yet.</p>
      ) : (
        <ul className="flex max-h-48 flex-col gap-1 overflow-auto">
          {selection.items.map((item) => (
            <li key={item.id}>
              <label className="flex items-start gap-2 text-sm">
                <input
                  type="checkbox"
                  className="mt-1"
                  checked={selection.selected.has(item.id)}
                  onChange={() => selection.toggle(item.id)}
                />
                <span className="min-w-0">
                  <span className="block font-medium">{item.title}</span>
                  <span className="block text-xs text-fg-muted">{description(item.detail)}</span>
                </span>
              </label>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}

export function ModelChoice({ model, emptyHint }: { model: WizardModel; emptyHint: string }) {
  return (
    <div className="flex flex-col gap-2">
      {model.models.availableModelOptions.length === 0 && !model.models.ollamaModelsLoading && (
        <p className="text-sm text-amber-700 dark:text-amber-300">{emptyHint}</p>
      )}
      <FrameworkGenerationModelStep
        groupedModelOptions={model.models.groupedModelOptions}
        selectedValue={model.modelValue}
        selectedOption={model.selectedOption}
        loading={model.models.ollamaModelsLoading}
        onModelChange={model.setModelValue}
        reasoningLevel={model.reasoningLevel}
        onReasoningChange={model.setReasoningLevel}
      />
    </div>
  );
}
