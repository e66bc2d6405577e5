// What a news feed dialog can ground the model in: the project's strategy
// narratives, knowledge notes and knowledge documents, all selected once
// their lists have loaded, and the model with its reasoning level. The
// dialog's form holds these and is born with each opening.
import { useEffect, useMemo, useState } from "react";
import { useFrameworkGenerationModels, type ModelOption } from "../../ai";
import {
  useAssistantSettings,
  useKnowledgeDocuments,
  useKnowledgeNotes,
  type Project,
  type ReasoningLevel,
} from "../../data";
import { buildPlanningNarratives } from "../../workspace/planning/planning-narratives";
import { readStrategyWorkspace } from "../../workspace/planning/strategy-workspace";
import { useProjectFrameworks, useScqaEntries } from "../../workspace/planning/use-frameworks";
import { useMarluxAvailable } from "../../workspace/auth/use-marlux-available";

export interface SelectableItem {
  id: string;
  title: string;
  detail: string;
}

export interface Selection {
  items: SelectableItem[];
  selected: Set<string>;
  loading: boolean;
  toggle(id: string): void;
  all(): void;
  clear(): void;
}

// Every item is selected until the user changes the selection.
function useSelection(items: SelectableItem[], loading: boolean): Selection {
  const [chosen, setChosen] = useState<Set<string> | null>(null);
  const selected = chosen ?? new Set(loading ? [] : items.map((item) => item.id));
  return {
    items,
    selected,
    loading,
    toggle: (id) => {
      const next = new Set(selected);
      if (!next.delete(id)) next.add(id);
      setChosen(next);
    },
    all: () => setChosen(new Set(items.map((item) => item.id))),
    clear: () => setChosen(new Set()),
  };
}

export function useWizardContext(project: Project) {
  const frameworks = useProjectFrameworks(project.id);
  const scqa = useScqaEntries(project.id);
  const notes = useKnowledgeNotes(project.id);
  const documents = useKnowledgeDocuments(project.id);
  const narratives = useMemo(
    () =>
      buildPlanningNarratives({
        frameworks: frameworks.data ?? [],
        scqaEntries: scqa.data ?? [],
        strategyContext: readStrategyWorkspace(project.metadata),
      }),
    [frameworks.data, scqa.data, project.metadata],
  );
  const narrativeItems = useMemo(
    () =>
      narratives.map((entry) => ({
        id: entry.id,
        title: entry.title,
        detail: entry.summary.trim() || entry.narrative,
      })),
    [narratives],
  );
  const noteItems = useMemo(
    () =>
      (notes.data ?? []).map((note) => ({ id: note.id, title: note.title || "Untitled note", detail: note.content })),
    [notes.data],
  );
  const documentItems = useMemo(
    () =>
      (documents.data ?? []).map((doc) => ({
        id: doc.id,
        title: doc.name,
        detail: doc.summary.trim() || doc.extractedText,
      })),
    [documents.data],
  );
  return {
    narratives,
    notes: notes.data ?? [],
    documents: documents.data ?? [],
    narrativeSelection: useSelection(narrativeItems, frameworks.isLoading || scqa.isLoading),
    noteSelection: useSelection(noteItems, notes.isLoading),
    documentSelection: useSelection(documentItems, documents.isLoading),
  };
}

export interface WizardModel {
  modelValue: string;
  setModelValue(value: string): void;
  selectedOption: ModelOption | undefined;
  reasoningLevel: ReasoningLevel;
  setReasoningLevel(level: ReasoningLevel): void;
  models: ReturnType<typeof useFrameworkGenerationModels>;
  settings: ReturnType<typeof useAssistantSettings>["data"];
}

// The preferred model and the settings' reasoning level until the user picks
// others; a model with limited reasoning runs with "none".
export function useWizardModel(fallbackReasoning: ReasoningLevel): WizardModel {
  const settings = useAssistantSettings();
  const marluxAvailable = useMarluxAvailable();
  const models = useFrameworkGenerationModels({ marluxAvailable, assistantSettings: settings.data, enabled: true });
  const [modelValue, setModelValue] = useState(models.preferredModelValue);
  const [chosenReasoning, setReasoningLevel] = useState<ReasoningLevel | null>(null);
  const reasoningLevel = chosenReasoning ?? settings.data?.reasoningLevel ?? fallbackReasoning;
  const options = models.availableModelOptions;
  const selectedOption = options.find((option) => option.value === modelValue);
  useEffect(() => {
    if (modelValue === "" || !options.some((option) => option.value === modelValue))
      setModelValue(models.preferredModelValue);
  }, [options, modelValue, models.preferredModelValue]);
  useEffect(() => {
    if (selectedOption && !selectedOption.reasoningSupported) setReasoningLevel("none");
  }, [selectedOption]);
  return {
    modelValue,
    setModelValue,
    selectedOption,
    reasoningLevel,
    setReasoningLevel,
    models,
    settings: settings.data,
  };
}
