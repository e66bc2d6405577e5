// The SWOT page: four quadrants of four fields, stored as section records and
// drafted by the SWOT prompts.
import { create } from "zustand";
import type { Drafts } from "../hooks/use-framework-workflow";
import { useSectionDrafts } from "../hooks/use-section-drafts";
import { renderFrameworkNarrative } from "../../../workspace/planning/planning-narratives";
import {
  parseSwotDraft,
  swotAnswerKeys,
  swotAnswerSchema,
  swotBriefQuestions,
  swotGeneratePrompts,
  swotRevisePrompts,
} from "../services/swot-drafting";
import { swotQuadrants } from "../../../workspace/planning/swot-quadrants";
import type { ProjectFramework, StrategyWorkspace } from "../../../workspace/planning/planning-types";
import type { DraftingConfig } from "./framework-draft-wizard";
import { StructuredFrameworkPage, type StructuredPageConfig } from "./structured-framework-page";

const useSwotTab = create<{ active: string; setActive(key: string): void }>((set) => ({
  active: "strengths",
  setActive: (active) => set({ active }),
}));

const revisePlaceholder = [
  "Describe updates and changes:",
  "- The opportunity window is tighter than we expected.",
  "- Add more evidence to the strengths and clarify the risks.",
  "- Reframe the strategic moves around a phased rollout.",
  "- Call out the new competitive pressure in threats.",
].join("\n");

function swotDrafting(draft: Drafts, narrative: string): DraftingConfig {
  return {
    kind: "swot",
    name: "SWOT",
    questions: swotBriefQuestions,
    numPredict: 2200,
    schema: swotAnswerSchema,
    generateFooters: true,
    texts: {
      generateTitle: "Generate SWOT Analysis",
      generateIntro: "Fill out the wizard to autogenerate the SWOT fields.",
      generateReview: "Confirm the prompts and source documents before generating.",
      generateModel: "Choose the model and response style Tavorin should use to generate the SWOT fields.",
      generateWarning: "Generate will overwrite your current SWOT draft. Continue?",
      generateMissing: "Fill out every required step before generating SWOT fields.",
      reviseTitle: "Revise SWOT Analysis",
      reviseIntro:
        "Use the existing narrative as a foundation and describe what has changed. The revised draft is saved as a new version you can switch back to at any time.",
      reviseUpdates:
        "Describe what has changed since the current draft. Include new signals, evidence, market shifts, tighter framing, or updates to strengths, weaknesses, opportunities, and threats.",
      reviseModel:
        "Choose the model and response style Tavorin should use to apply the revision. The result is saved as a new version.",
      revisePlaceholder,
      reviseNoActive: "No active version yet. The current SWOT draft will be revised in place.",
      reviseMissing: "Add revision instructions before applying changes.",
    },
    generatePrompts: (brief, style) => swotGeneratePrompts(brief, draft, style),
    revisePrompts: (instructions, style) => swotRevisePrompts(instructions, draft, narrative, style),
    parse: parseSwotDraft,
  };
}

export function SWOTWorkspace({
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
  const { framework, stored, save } = useSectionDrafts(projectId, frameworkId);
  const tab = useSwotTab();
  const narrativeOf = (draft: Drafts) =>
    framework.data ? renderFrameworkNarrative(framework.data as ProjectFramework, draft) : "";
  const config: StructuredPageConfig = {
    kind: "swot",
    keys: swotAnswerKeys,
    versionDelayMs: 250,
    savedMarkerMs: 1800,
    loadingText: "Loading SWOT workspace...",
    groups: swotQuadrants.map((quadrant) => ({
      key: quadrant.key,
      label: quadrant.label,
      description: quadrant.description,
      fields: quadrant.fields,
    })),
    fieldCountInHeading: true,
    texts: {
      eyebrow: "SWOT Analysis",
      title: "Strategic position workspace",
      subtitle:
        "Assess internal strengths and weaknesses against external opportunities and threats before committing to a plan.",
      previewTitle: "Strengths, Weaknesses, Opportunities, Threats",
      previewSubtitle: "This updates as you edit and turns the SWOT fields into a reusable strategic narrative.",
      wireframeNote:
        "Edit every field in a single code-editor style outline. Changes save automatically, just like the Tab view.",
      executiveNote: "A clean read-only view that turns the SWOT draft into a reusable strategic narrative.",
      outlineNote: "A code-editor style outline that exposes the SWOT structure field by field.",
      copyLabel: "Copy SWOT narrative to clipboard",
      emptyExecutive: "Start filling the SWOT sections to build a reusable strategic narrative.",
      emptyOutline: "Start filling the SWOT sections to populate the outline.",
      tabsLabel: "SWOT sections",
      reviseNoVersions: "Generate or save an initial version before revising.",
    },
    summary: { title: "Strategic Narrative", outlineTitle: "STRATEGIC NARRATIVE", text: narrativeOf },
    narrativeText: narrativeOf,
    drafting: (draft) => swotDrafting(draft, narrativeOf(draft)),
    outlineName: "swot.outline",
    editorName: "swot.editor",
    groupTab: { value: tab.active, set: tab.setActive },
  };
  if (framework.isError) return <p className="text-sm text-red-600">{String(framework.error)}</p>;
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

export default SWOTWorkspace;
