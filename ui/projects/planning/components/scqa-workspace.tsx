// The SCQA page: one SCQA entry's 26 texts, edited in four groups with a notes
// field each, drafted by the SCQA prompts and saved in one entry update.
import { useCallback, useMemo } from "react";
import { create } from "zustand";
import { type ScqaEntry, type ScqaTextField, scqaSectionGroups } from "../../../data";
import { useSaveScqaEntry, useScqaEntry } from "../../../workspace/planning/use-frameworks";
import type { Drafts } from "../hooks/use-framework-workflow";
import { defaultBriefQuestions } from "../services/drafting-styles";
import { buildScqaNarrativeText } from "../../../workspace/planning/scqa-narrative";
import {
  parseScqaDraft,
  scqaAnswerKeys,
  scqaAnswerSchema,
  scqaGeneratePrompts,
  scqaRevisePrompts,
} from "../services/scqa-drafting";
import type { StrategyWorkspace } from "../../../workspace/planning/planning-types";
import type { DraftingConfig } from "./framework-draft-wizard";
import { StructuredFrameworkPage, type StructuredPageConfig } from "./structured-framework-page";

// The open group is shared by every SCQA page while the program runs.
const useScqaTab = create<{ activeSection: string; setActiveSection(key: string): void }>((set) => ({
  activeSection: "situation",
  setActiveSection: (activeSection) => set({ activeSection }),
}));

const revisePlaceholder = [
  "Describe updates and changes:",
  "- Scope is smaller than originally planned.",
  "- The stakeholder audience shifted toward operators.",
  "- Tighten the recommendation and next steps.",
  "- Add the new risks we discovered during review.",
].join("\n");

export function scqaDrafting(draft: Drafts): DraftingConfig {
  return {
    kind: "scqa",
    name: "SCQA",
    questions: defaultBriefQuestions,
    numPredict: 2400,
    schema: scqaAnswerSchema,
    generateFooters: true,
    texts: {
      generateTitle: "Generate SCQA",
      generateIntro: "Fill out the wizard to autogenerate the SCQA fields.",
      generateReview: "Confirm the prompts and source documents before generating.",
      generateModel: "Choose the model and response style Tavorin should use to generate the SCQA fields.",
      generateWarning: "Generate will overwrite your current SCQA draft. Continue?",
      generateMissing: "Fill out every required step before generating SCQA fields.",
      reviseTitle: "Revise SCQA",
      reviseIntro:
        "Use the existing narrative as a foundation and describe what has changed. The revised draft is saved as a new version you can switch back to at any time.",
      reviseUpdates:
        "Describe what has changed since the current draft. Include new constraints, better framing, what worked, what did not, and what needs to be added or removed.",
      reviseModel:
        "Choose the model and response style Tavorin should use to apply the revision. The result is saved as a new version.",
      revisePlaceholder,
      reviseNoActive: "No active version yet. The current SCQA draft will be revised in place.",
      reviseMissing: "Add revision instructions before applying changes.",
    },
    generatePrompts: (brief, style) => scqaGeneratePrompts(brief, draft, style),
    revisePrompts: (instructions, style) => scqaRevisePrompts(instructions, draft, style),
    parse: parseScqaDraft,
  };
}

const entryTexts = (entry: ScqaEntry): Drafts =>
  Object.fromEntries(scqaAnswerKeys.map((key) => [key, entry[key as ScqaTextField] ?? ""]));

export function SCQAWorkspace({
  action,
  frameworkId,
  projectId,
  strategyContext,
}: {
  action?: "generate" | "revise";
  frameworkId: string;
  projectId: string;
  strategyContext: StrategyWorkspace;
}) {
  const entry = useScqaEntry(projectId, frameworkId);
  const saveEntry = useSaveScqaEntry(projectId, frameworkId);
  const tab = useScqaTab();
  const stored = useMemo(() => (entry.data ? entryTexts(entry.data) : undefined), [entry.data]);
  const entryId = entry.data?.id;
  const save = useCallback(
    async (draft: Drafts) => {
      if (!entryId) return;
      await saveEntry.mutateAsync({
        entryId,
        input: Object.fromEntries(scqaAnswerKeys.map((key) => [key, draft[key] ?? ""])),
      });
    },
    [entryId, saveEntry],
  );
  const config: StructuredPageConfig = {
    kind: "scqa",
    keys: scqaAnswerKeys,
    versionDelayMs: 250,
    savedMarkerMs: 1800,
    loadingText: "Loading SCQA workspace...",
    groups: scqaSectionGroups.map((group) => ({
      key: group.key,
      label: group.label,
      description: group.description,
      fields: group.fields,
      notesKey: group.notesField,
    })),
    texts: {
      eyebrow: "SCQA Framework",
      title: "Structured decision workspace",
      subtitle:
        "Clarify context, isolate the complication, sharpen the decision question, and land on a recommendation.",
      previewTitle: "Situation, Complication, Question, Answer",
      previewSubtitle: "This updates as you edit and turns the SCQA fields into an executive-ready storyline.",
      wireframeNote:
        "Edit every field in a single code-editor style outline. Changes save automatically, just like the Tab view.",
      executiveNote: "A clean read-only view that turns the draft into a structured narrative you can review or share.",
      outlineNote: "A code-editor style outline that exposes the SCQA structure field by field.",
      copyLabel: "Copy SCQA narrative to clipboard",
      emptyExecutive: "Start filling the SCQA sections to build a reusable decision narrative.",
      emptyOutline: "Start filling the SCQA sections to populate the outline.",
      tabsLabel: "SCQA sections",
      reviseNoVersions: "Generate or save an initial version before revising.",
    },
    summary: {
      title: "Executive Summary",
      outlineTitle: "EXECUTIVE SUMMARY",
      text: (draft) => draft.executiveSummary ?? "",
    },
    narrativeText: (draft) => buildScqaNarrativeText(draft),
    drafting: scqaDrafting,
    outlineName: "scqa.outline",
    editorName: "scqa.editor",
    groupTab: { value: tab.activeSection, set: tab.setActiveSection },
  };
  if (entry.isError) return <p className="text-sm text-red-600">{String(entry.error)}</p>;
  return (
    <StructuredFrameworkPage
      config={config}
      frameworkId={frameworkId}
      stored={stored}
      save={save}
      action={action}
      strategyContext={strategyContext}
    />
  );
}

export default SCQAWorkspace;
