// What a news feed dialog can ground the model in: the project's strategy
// narratives, knowledge notes and knowledge documents, all selected once
// their lists have loaded, and the model with its reasoning level.
import { useEffect, useMemo, useState } from "react";
import { useFrameworkGenerationModels, type ModelOption } from "../../ai";
import { useAssistantSettings, useKnowledgeDocuments, useKnowledgeNotes, type Project, type ReasoningLevel } from "../../data";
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

function useSelection(items: SelectableItem[], loading: boolean, open: boolean): Selection {
  const [selected, setSelected] = useState<Set<string>>(new Set());
  const [filled, setFilled] = useState(false);
  useEffect(() => {
    if (!open) {
      setFilled(false);
      return;
    }
    if (filled || loading) return;
    setSelected(new Set(items.map((item) => item.id)));
    setFilled(true);
  }, [open, loading, filled, items]);
  return {
    items, selected, loading,
    toggle: (id) => setSelected((current) => {
      const next = new Set(current);
      if (!next.delete(id)) next.add(id);
      return next;
    }),
    all: () => setSelected(new Set(items.map((item) => item.id))),
    clear: () => setSelected(new Set()),
  };
}

export function useWizardContext(project: Project, open: boolean) {
  const frameworks = useProjectFrameworks(project.id);
  const scqa = useScqaEntries(project.id);
  const notes = useKnowledgeNotes(project.id);
  const documents = useKnowledgeDocuments(project.id);
  const narratives = useMemo(() => buildPlanningNarratives({
    frameworks: frameworks.data ?? [], scqaEntries: scqa.data ?? [], strategyContext: readStrategyWorkspace(project.metadata),
  }), [frameworks.data, scqa.data, project.metadata]);
  const narrativeItems = useMemo(() => narratives.map((entry) => ({ id: entry.id, title: entry.title, detail: entry.summary.trim() || entry.narrative })), [narratives]);
  const noteItems = useMemo(() => (notes.data ?? []).map((note) => ({ id: note.id, title: note.title || "Untitled note", detail: note.content })), [notes.data]);
  const documentItems = useMemo(() => (documents.data ?? []).map((doc) => ({ id: doc.id, title: doc.name, detail: doc.summary.trim() || doc.extractedText })), [documents.data]);
  return {
    narratives, notes: notes.data ?? [], documents: documents.data ?? [],
    narrativeSelection: useSelection(narrativeItems, frameworks.isLoading || scqa.isLoading, open),
    noteSelection: useSelection(noteItems, notes.isLoading, open),
    documentSelection: useSelection(documentItems, documents.isLoading, open),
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

// The preferred model and the settings' reasoning level on every opening; a
// model with limited reasoning runs with "none".
export function useWizardModel(open: boolean, fallbackReasoning: ReasoningLevel): WizardModel {
  const settings = useAssistantSettings();
  const marluxAvailable = useMarluxAvailable();
  const models = useFrameworkGenerationModels({ marluxAvailable, assistantSettings: settings.data, enabled: open });
  const [modelValue, setModelValue] = useState("");
  const [reasoningLevel, setReasoningLevel] = useState<ReasoningLevel>(fallbackReasoning);
  const options = models.availableModelOptions;
  const selectedOption = options.find((option) => option.value === modelValue);
  useEffect(() => {
    if (!open) return;
    if (modelValue === "" || !options.some((option) => option.value === modelValue)) setModelValue(models.preferredModelValue);
  }, [open, options, modelValue, models.preferredModelValue]);
  useEffect(() => {
    if (open) setReasoningLevel(settings.data?.reasoningLevel ?? fallbackReasoning);
  }, [open, settings.data?.reasoningLevel, fallbackReasoning]);
  useEffect(() => {
    if (selectedOption && !selectedOption.reasoningSupported) setReasoningLevel("none");
  }, [selectedOption]);
  return { modelValue, setModelValue, selectedOption, reasoningLevel, setReasoningLevel, models, settings: settings.data };
}
