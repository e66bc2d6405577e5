// The OPORD page: the header and the five paragraphs of an operations order,
// 53 fields stored as section records. A field is stored when the user leaves
// it (or by "Save now" while autosave is off); the previews show what is
// stored, following the order's group hierarchy.
import { useCallback, useEffect, useRef, useState, type ReactNode } from "react";
import { ChevronDown, Sparkles, Wand2 } from "lucide-react";
import { Button, Card, TextArea, TextInput, cx } from "../../../components";
import { useAssistantSettings, type FrameworkSectionDefinition, isGroupSection } from "../../../data";
import { useFrameworkWorkflow, type Drafts } from "../hooks/use-framework-workflow";
import { useSectionDrafts } from "../hooks/use-section-drafts";
import { emptyProjectBrief } from "../services/drafting-styles";
import { addFrameworkVersion, updateFrameworkVersionDrafts } from "../../../workspace/planning/framework-versions";
import { parseOpordDraftResponse } from "../services/opord-draft-parser";
import {
  opordAnswerKeys,
  opordAnswerSchema,
  opordBriefQuestions,
  opordFields,
  opordGeneratePrompts,
  opordRevisePrompts,
} from "../services/opord-drafting";
import { renderFrameworkNarrative } from "../../../workspace/planning/planning-narratives";
import { strategyToBrief } from "../../../workspace/planning/strategy-workspace";
import type { ProjectFramework, StrategyWorkspace } from "../../../workspace/planning/planning-types";
import { AutosaveToggle, CopyNarrativeButton, SegmentButton, VersionMenu } from "./framework-controls";
import { FrameworkDraftWizard, type DraftingConfig, type PlanningAudience } from "./framework-draft-wizard";
import { listItems } from "./framework-text-display";

const revisePlaceholder = [
  "Describe updates and changes:",
  "- I missed my goals. Shrink the project scope.",
  "- Make current content more decisive and action-oriented.",
  "- I am using a new tool, ______, in my work.",
  "- Replace the timeline with a six-week phased rollout.",
  "- Consider risks with this new competitor, ______.",
].join("\n");

function opordDrafting(draft: Drafts, narrative: string): DraftingConfig {
  return {
    kind: "opord",
    name: "OPORD",
    questions: opordBriefQuestions,
    numPredict: 5200,
    schema: opordAnswerSchema,
    audience: true,
    texts: {
      generateTitle: "Generate OPORD",
      generateIntro: "Fill out the wizard to autogenerate the strategy framework fields.",
      generateReview: "Confirm the prompts you captured before picking a model on the next step.",
      generateModel:
        "Choose the model and response style Tavorin should use to generate the OPORD fields. Generate replaces the header and the five sections.",
      generateWarning:
        "Generate will overwrite your current OPORD fields across the header and the five sections. Continue?",
      generateMissing: "Fill out every required step before generating OPORD fields.",
      reviseTitle: "Revise OPORD",
      reviseIntro:
        "Use the existing narrative as a foundation and tell Tavorin what you want to change. The revised version is saved as a new entry you can switch back to at any time.",
      reviseUpdates:
        "Describe what has changed. Did you meet your goals? What was successful? What was not? What can be improved? Provide updates and new constraints.",
      reviseModel:
        "Choose the model and response style Tavorin should use to apply the revision. The result is saved as a new version.",
      revisePlaceholder,
      reviseNoActive: "No active version. The current OPORD content will be revised in place.",
      reviseMissing: "Describe the updates you want before generating a revision.",
      audienceGenerate:
        "Choose whether generated text reads as business and program delivery or as military operations.",
      audienceRevise: "Choose whether the revised text should still read as business or as military operations.",
    },
    generatePrompts: (brief, style) => opordGeneratePrompts(brief, draft, style),
    revisePrompts: (instructions, style) => opordRevisePrompts(instructions, draft, narrative, style),
    parse: (text) => parseOpordDraftResponse(text, opordFields),
  };
}

const tabLabel = (label: string) => (label === "Command and Signal" ? "Command & Signal" : label);
const lastSegment = (key: string) => key.split(".").pop() ?? key;
const fieldsBelow = (definition: FrameworkSectionDefinition): FrameworkSectionDefinition[] =>
  isGroupSection(definition) ? (definition.children ?? []).flatMap(fieldsBelow) : [definition];
const hasText = (texts: Drafts, definition: FrameworkSectionDefinition) =>
  fieldsBelow(definition).some((field) => (texts[field.key] ?? "").trim() !== "");
const prominenceBadge = (definition: FrameworkSectionDefinition) =>
  definition.prominence === "hero" ? "Priority" : definition.prominence === "high" ? "Prominent" : null;

function Badge({ children }: { children: ReactNode }) {
  return (
    <span className="rounded-full bg-surface-muted px-2 py-0.5 text-[10px] font-medium text-fg-muted">{children}</span>
  );
}

function Collapsible({
  title,
  hint,
  badges,
  open: openWhen,
  children,
}: {
  title: string;
  hint: string;
  badges: ReactNode;
  open: boolean;
  children: ReactNode;
}) {
  const [open, setOpen] = useState(openWhen);
  useEffect(() => {
    if (openWhen) setOpen(true);
  }, [openWhen]);
  return (
    <div className="rounded-lg border border-line bg-surface">
      <button
        type="button"
        aria-expanded={open}
        onClick={() => setOpen(!open)}
        className="flex w-full items-center gap-2 px-3 py-2 text-left"
      >
        <span className="flex-1">
          <span className="flex flex-wrap items-center gap-2 text-sm font-semibold text-fg">
            {title}
            {badges}
          </span>
          <span className="block text-xs text-fg-muted">{hint}</span>
        </span>
        <ChevronDown className={cx("size-4 text-fg-muted transition-transform", open && "rotate-180")} aria-hidden />
      </button>
      {open && <div className="space-y-2 px-3 pb-3">{children}</div>}
    </div>
  );
}

function PreviewValue({ field, text }: { field: FrameworkSectionDefinition; text: string }) {
  if (field.input === "list") {
    const items = listItems(text);
    if (items.length === 0) return <p className="text-sm text-fg">{text}</p>;
    if (items.length === 1) return <p className="text-sm text-fg">{items[0]}</p>;
    return (
      <ul className="list-disc space-y-1 pl-5 text-sm text-fg">
        {items.map((item, index) => (
          <li key={index}>{item}</li>
        ))}
      </ul>
    );
  }
  if (field.input === "short-text") return <p className="text-sm font-semibold text-fg">{text}</p>;
  return (
    <div className="space-y-2">
      {text
        .split(/\n\s*\n/)
        .filter((part) => part.trim())
        .map((part, index) => (
          <p key={index} className="whitespace-pre-line text-sm text-fg">
            {part.trim()}
          </p>
        ))}
    </div>
  );
}

export function OPORDWorkspace({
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
  const settings = useAssistantSettings();
  const { framework, stored, save } = useSectionDrafts(projectId, frameworkId);
  const workflow = useFrameworkWorkflow({
    kind: "opord",
    frameworkId,
    keys: opordAnswerKeys,
    stored,
    save,
    versionDelayMs: 700,
    firstVersionLabel: "Version 1 · Initial",
    savedMarkerMs: 2000,
  });
  const [view, setView] = useState<"editor" | "preview">("editor");
  const [layout, setLayout] = useState<"tab" | "wireframe">("tab");
  const [previewLayout, setPreviewLayout] = useState<"executive" | "wireframe">("executive");
  const [tab, setTab] = useState("situation");
  const [wizard, setWizard] = useState<"generate" | "revise" | null>(null);
  const [initialBrief, setInitialBrief] = useState(emptyProjectBrief);
  const [audience, setAudience] = useState<PlanningAudience>("civilian");
  const handledAction = useRef<string | null>(null);
  const { draft, history } = workflow;
  const data = framework.data as ProjectFramework | null | undefined;
  const narrative = data ? renderFrameworkNarrative(data, draft) : "";
  const draftBlank = opordAnswerKeys.every((key) => (draft[key] ?? "").trim() === "");
  const reviseEnabled = history.versions.length > 0;

  useEffect(() => {
    if (!action || stored === undefined) return;
    const marker = `${frameworkId}:${action}`;
    if (handledAction.current === marker || (action === "revise" && draftBlank && !reviseEnabled)) return;
    handledAction.current = marker;
    setView("editor");
    if (action === "generate") setInitialBrief(strategyToBrief(strategyContext));
    setWizard(action === "generate" ? "generate" : "revise");
  }, [action, stored, frameworkId, draftBlank, reviseEnabled, strategyContext]);

  const storeField = useCallback(
    (key: string) => {
      if (!workflow.isChanged(key)) return;
      void save(workflow.draft, [key]).catch((error: unknown) =>
        console.error("[opord workspace] field save failed", error),
      );
    },
    [save, workflow],
  );
  const onBlur = (key: string) => {
    if (workflow.autosave) storeField(key);
  };

  const saveAll = async () => {
    await workflow.saveNow();
    const drafts = Object.fromEntries(opordAnswerKeys.map((key) => [key, workflow.draft[key] ?? ""]));
    if (workflow.activeVersion) updateFrameworkVersionDrafts("opord", frameworkId, workflow.activeVersion.id, drafts);
    else if (!draftBlank)
      addFrameworkVersion("opord", frameworkId, {
        draftsByKey: drafts,
        label: "Version 1 · Initial",
        source: "manual",
      });
  };

  const closeWizard = () => {
    if (wizard === "generate") setAudience("civilian");
    setWizard(null);
  };

  if (stored === undefined || !data)
    return (
      <Card>
        <p className="text-sm text-fg-muted">Loading OPORD workspace...</p>
      </Card>
    );
  const groups = data.template.schema.sections;
  const paragraphs = groups.filter((group) => group.key !== "header");
  const openTab = paragraphs.find((group) => group.key === tab) ?? paragraphs[0]!;

  const input = (field: FrameworkSectionDefinition, mono = false) =>
    field.input === "short-text" ? (
      <TextInput
        aria-label={field.label}
        className={cx(mono && "font-mono")}
        value={draft[field.key] ?? ""}
        placeholder={field.placeholder || field.hint}
        onChange={(event) => workflow.setField(field.key, event.target.value)}
        onBlur={() => onBlur(field.key)}
      />
    ) : (
      <TextArea
        aria-label={field.label}
        className={cx(field.input === "list" ? "min-h-24" : "min-h-32", mono && "font-mono")}
        value={draft[field.key] ?? ""}
        placeholder={field.placeholder || field.hint}
        onChange={(event) => workflow.setField(field.key, event.target.value)}
        onBlur={() => onBlur(field.key)}
      />
    );

  const unsavedNote = (field: FrameworkSectionDefinition) =>
    !workflow.autosave &&
    workflow.isChanged(field.key) && (
      <div className="mt-1 flex items-center gap-2 text-xs text-amber-700 dark:text-amber-300">
        Unsaved change. Manual save required.
        <Button variant="secondary" className="h-7 px-2 text-xs" onClick={() => storeField(field.key)}>
          Save now
        </Button>
      </div>
    );

  const renderTabNode = (definition: FrameworkSectionDefinition): ReactNode => {
    const badges = (
      <>
        {prominenceBadge(definition) && <Badge>{prominenceBadge(definition)}</Badge>}
        {definition.required && <Badge>Required</Badge>}
      </>
    );
    if (isGroupSection(definition)) {
      return (
        <Collapsible
          key={definition.key}
          title={definition.label}
          hint={definition.hint}
          badges={badges}
          open={hasText(draft, definition)}
        >
          {(definition.children ?? []).map(renderTabNode)}
        </Collapsible>
      );
    }
    return (
      <Collapsible
        key={definition.key}
        title={definition.label}
        hint={definition.hint}
        open={(draft[definition.key] ?? "").trim() !== ""}
        badges={
          <>
            {definition.structured && <Badge>Structured</Badge>}
            {badges}
          </>
        }
      >
        {input(definition)}
        {unsavedNote(definition)}
      </Collapsible>
    );
  };

  const renderWireNode = (definition: FrameworkSectionDefinition, depth: number): ReactNode => {
    if (isGroupSection(definition)) {
      return (
        <div key={definition.key} className="space-y-2" style={{ paddingLeft: depth * 12 }}>
          <p className="font-semibold text-fg-muted">{definition.label}</p>
          {(definition.children ?? []).map((child) => renderWireNode(child, depth + 1))}
        </div>
      );
    }
    return (
      <div key={definition.key} style={{ paddingLeft: depth * 12 }}>
        <div className="flex items-center gap-2">
          <span className="text-fg-muted">{lastSegment(definition.key)}:</span>
          {workflow.isChanged(definition.key) && (
            <span title="Unsaved change" aria-label="Unsaved change" className="size-2 rounded-full bg-amber-500" />
          )}
        </div>
        {input(definition, true)}
        {unsavedNote(definition)}
      </div>
    );
  };

  const storedTexts = workflow.stored;
  const shownGroups = groups.filter((group) => hasText(storedTexts, group));
  const renderPreviewNode = (definition: FrameworkSectionDefinition, depth: number): ReactNode => {
    if (isGroupSection(definition)) {
      if (!hasText(storedTexts, definition)) return null;
      return (
        <div key={definition.key} className={cx("space-y-2", depth === 1 && "border-l-2 border-line pl-3")}>
          <h4 className="text-sm font-semibold text-fg">{definition.label}</h4>
          {(definition.children ?? []).map((child) => renderPreviewNode(child, depth + 1))}
        </div>
      );
    }
    const text = (storedTexts[definition.key] ?? "").trim();
    if (!text) return null;
    return (
      <div key={definition.key} className="space-y-1">
        <p className="text-xs font-semibold text-fg-muted">{definition.label}</p>
        <PreviewValue field={definition} text={text} />
      </div>
    );
  };
  const outlineOf = (definition: FrameworkSectionDefinition, indent: string): string[] => {
    if (isGroupSection(definition)) {
      if (!hasText(storedTexts, definition)) return [];
      return [
        `${indent}${definition.label}`,
        ...(definition.children ?? []).flatMap((child) => outlineOf(child, `${indent}  `)),
      ];
    }
    const text = (storedTexts[definition.key] ?? "").trim();
    if (!text) return [];
    const lines = definition.input === "list" ? listItems(text).map((item) => `- ${item}`) : text.split("\n");
    return [`${indent}${lastSegment(definition.key)}:`, ...lines.map((line) => `${indent}  ${line}`)];
  };
  let paragraphNumber = 0;

  return (
    <div className="mx-auto flex max-w-6xl flex-col gap-4 pb-8 pt-4">
      <header className="flex flex-wrap items-start gap-3">
        <div className="min-w-0 flex-1">
          <p className="text-xs font-semibold uppercase tracking-wide text-fg-muted">
            {view === "editor" ? "OPORD Framework" : "Narrative preview"}
          </p>
          <h1 className="text-2xl font-semibold text-fg">
            {view === "editor" ? "Five-paragraph strategy workspace" : "Operations Order (OPORD)"}
          </h1>
          <p className="text-sm text-fg-muted">
            {view === "editor"
              ? "Build an operations order with focus and other mission details."
              : "This updates as you edit and turns the OPORD structure into a reusable strategy narrative."}
          </p>
        </div>
        <div className="flex flex-wrap items-center gap-2">
          <VersionMenu
            history={history}
            draftBlank={draftBlank}
            closeOnEscape
            onChoose={workflow.chooseVersion}
            onCopy={workflow.copyVersion}
            onDelete={workflow.deleteVersion}
          />
          <AutosaveToggle enabled={workflow.autosave} onChange={workflow.setAutosave} />
          <Button variant="secondary" disabled={workflow.saving} onClick={() => void saveAll()}>
            {workflow.saving ? "Saving" : workflow.savedMarker ? "Saved" : workflow.dirty ? "Save" : "Saved"}
          </Button>
          <Button
            onClick={() => {
              setInitialBrief(emptyProjectBrief());
              setView("editor");
              setWizard("generate");
            }}
          >
            <Sparkles className="size-4" aria-hidden />
            Generate
          </Button>
          <Button
            variant="secondary"
            disabled={!reviseEnabled}
            onClick={() => {
              setView("editor");
              setWizard("revise");
            }}
            title={
              reviseEnabled
                ? "Revise the current narrative with new instructions."
                : "Generate or save an initial version before revising."
            }
          >
            <Wand2 className="size-4" aria-hidden />
            Revise
          </Button>
        </div>
      </header>

      <div className="flex flex-wrap items-center gap-2">
        <SegmentButton<"editor" | "preview">
          label="View"
          options={[
            ["editor", "Editor"],
            ["preview", "Preview"],
          ]}
          value={view}
          onChange={(next) => {
            setView(next);
            if (next !== "editor" && wizard === "generate") setWizard(null);
          }}
        />
        {view === "editor" ? (
          <SegmentButton<"tab" | "wireframe">
            label="Editor layout"
            options={[
              ["tab", "Tab"],
              ["wireframe", "Wireframe"],
            ]}
            value={layout}
            onChange={setLayout}
          />
        ) : (
          <SegmentButton<"executive" | "wireframe">
            label="Preview layout"
            options={[
              ["executive", "Executive"],
              ["wireframe", "Wireframe"],
            ]}
            value={previewLayout}
            onChange={setPreviewLayout}
          />
        )}
        {view === "preview" && <CopyNarrativeButton text={narrative} label="Copy OPORD narrative to clipboard" />}
      </div>

      {view === "editor" && layout === "tab" && (
        <Card className="space-y-3">
          <nav aria-label="OPORD paragraphs">
            <div role="tablist" className="flex flex-wrap gap-1 border-b border-line pb-2">
              {paragraphs.map((group) => (
                <button
                  key={group.key}
                  type="button"
                  role="tab"
                  aria-selected={group.key === openTab.key}
                  onClick={() => setTab(group.key)}
                  className={cx(
                    "rounded-md px-3 py-1.5 text-sm font-medium",
                    group.key === openTab.key ? "bg-accent text-white" : "text-fg-muted hover:bg-surface-muted",
                  )}
                >
                  {tabLabel(group.label)}
                </button>
              ))}
            </div>
          </nav>
          <p className="text-sm text-fg-muted">{openTab.hint}</p>
          <div className="space-y-2">{(openTab.children ?? []).map(renderTabNode)}</div>
        </Card>
      )}

      {view === "editor" && layout === "wireframe" && (
        <Card className="space-y-3">
          <p className="text-sm text-fg-muted">
            Edit every field in a single code-editor style outline. Changes save when you leave a field, just like the
            Tab view.
          </p>
          <div aria-label="opord.editor" className="space-y-4 rounded-lg bg-surface-muted p-4 font-mono text-sm">
            <p className="text-xs text-fg-muted">opord.editor</p>
            {groups.map((group) => {
              const heading =
                group.key === "header"
                  ? group.label.toUpperCase()
                  : `[${paragraphs.indexOf(group) + 1}] ${group.label.toUpperCase()}`;
              return (
                <section key={group.key} className="space-y-2">
                  <h3 className="font-semibold text-accent">{heading}</h3>
                  {(group.children ?? []).map((child) => renderWireNode(child, 1))}
                </section>
              );
            })}
          </div>
        </Card>
      )}

      {view === "preview" && previewLayout === "executive" && (
        <Card className="space-y-4">
          <p className="text-sm text-fg-muted">A clean read-only view, ready to share with a client or stakeholder.</p>
          {shownGroups.length === 0 ? (
            <p className="text-sm text-fg-muted">
              Start filling in OPORD sections to build a reusable strategy narrative.
            </p>
          ) : (
            <article className="space-y-5">
              {groups.map((group) => {
                if (!hasText(storedTexts, group)) return null;
                if (group.key === "header") {
                  return (
                    <section key={group.key} className="space-y-2 rounded-lg border border-line bg-surface-muted p-3">
                      <h2 className="text-sm font-semibold uppercase tracking-wide text-fg">Header</h2>
                      {(group.children ?? []).map((child) => renderPreviewNode(child, 1))}
                    </section>
                  );
                }
                return (
                  <section key={group.key} className="space-y-2">
                    <p className="text-[11px] font-semibold uppercase tracking-wide text-fg-muted">
                      Paragraph {paragraphs.indexOf(group) + 1} • {group.label.toUpperCase()}
                    </p>
                    <h3 className="text-lg font-semibold text-fg">{group.label}</h3>
                    <p className="text-sm text-fg-muted">{group.hint}</p>
                    {(group.children ?? []).map((child) => renderPreviewNode(child, 1))}
                  </section>
                );
              })}
            </article>
          )}
        </Card>
      )}

      {view === "preview" && previewLayout === "wireframe" && (
        <Card className="space-y-3">
          <p className="text-sm text-fg-muted">
            A code-editor style outline that exposes the hierarchy, field-by-field.
          </p>
          {shownGroups.length === 0 ? (
            <p className="text-sm text-fg-muted">Start filling in OPORD sections to populate the outline.</p>
          ) : (
            <pre
              aria-label="opord.outline"
              className="overflow-x-auto whitespace-pre-wrap rounded-lg bg-surface-muted p-4 font-mono text-sm text-fg"
            >
              {[
                "opord.outline",
                ...shownGroups.flatMap((group) => {
                  const heading =
                    group.key === "header"
                      ? group.label.toUpperCase()
                      : `[${(paragraphNumber += 1)}] ${group.label.toUpperCase()}`;
                  return ["", heading, ...(group.children ?? []).flatMap((child) => outlineOf(child, "  "))];
                }),
              ].join("\n")}
            </pre>
          )}
        </Card>
      )}

      <FrameworkDraftWizard
        config={opordDrafting(draft, narrative)}
        mode={wizard}
        initialBrief={initialBrief}
        baseVersion={workflow.activeVersion}
        settings={settings.data}
        audience={audience}
        onAudienceChange={setAudience}
        onClose={closeWizard}
        onResult={(values, mode) => {
          workflow.applyResult(values, mode);
          if (mode === "generate") setAudience("civilian");
        }}
      />
    </div>
  );
}

export default OPORDWorkspace;
