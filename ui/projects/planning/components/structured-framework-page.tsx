// The page of a framework made of groups of text fields (SCQA and SWOT): the
// editor in its Tab and Wireframe layouts, the Executive and Wireframe
// previews, the version menu, autosave and the Generate and Revise wizards.
// What differs between the two frameworks comes in as a configuration.
import { useEffect, useEffectEvent, useRef, useState, type ReactNode } from "react";
import { ChevronDown, Sparkles, Wand2 } from "lucide-react";
import { Button, Card, TextArea, cx } from "../../../components";
import { useAssistantSettings } from "../../../data";
import { useFrameworkWorkflow, type Drafts } from "../hooks/use-framework-workflow";
import { strategyToBrief } from "../../../workspace/planning/strategy-workspace";
import type { FrameworkKind, StrategyWorkspace } from "../../../workspace/planning/planning-types";
import { AutosaveToggle, CopyNarrativeButton, SegmentButton, VersionMenu } from "./framework-controls";
import { FrameworkDraftWizard, type DraftingConfig, type PlanningAudience } from "./framework-draft-wizard";
import { PreviewText, outlineLines, snakeKey } from "./framework-text-display";
import { emptyProjectBrief } from "../services/drafting-styles";

export interface PageField {
  key: string;
  label: string;
  helper: string;
  placeholder: string;
  advanced?: boolean;
}

export interface PageGroup {
  key: string;
  label: string;
  description: string;
  fields: PageField[];
  // SCQA: the group's freeform notes field.
  notesKey?: string;
}

export interface StructuredPageConfig {
  kind: FrameworkKind;
  keys: readonly string[];
  groups: readonly PageGroup[];
  versionDelayMs: number;
  savedMarkerMs: number;
  loadingText: string;
  texts: {
    eyebrow: string;
    title: string;
    subtitle: string;
    previewTitle: string;
    previewSubtitle: string;
    wireframeNote: string;
    executiveNote: string;
    outlineNote: string;
    copyLabel: string;
    emptyExecutive: string;
    emptyOutline: string;
    tabsLabel: string;
    reviseNoVersions: string;
  };
  // The box over the executive preview and the outline's first block.
  summary: { title: string; outlineTitle: string; text(draft: Drafts): string };
  fieldCountInHeading?: boolean;
  narrativeText(draft: Drafts): string;
  drafting(draft: Drafts): DraftingConfig;
  outlineName: string;
  editorName: string;
  groupTab: { value: string; set(value: string): void };
}

export interface StructuredFrameworkPageProps {
  config: StructuredPageConfig;
  frameworkId: string;
  stored: Drafts | undefined;
  save(draft: Drafts, changed: string[]): Promise<void>;
  action?: "generate" | "revise";
  strategyContext: StrategyWorkspace;
}

type View = "editor" | "preview";

function FieldCard({
  label,
  helper,
  badge,
  children,
  hasText,
}: {
  label: string;
  helper: string;
  badge?: string;
  children: ReactNode;
  hasText: boolean;
}) {
  const [open, setOpen] = useState(hasText);
  useEffect(() => {
    if (hasText) setOpen(true);
  }, [hasText]);
  return (
    <div className="rounded-lg border border-line bg-surface">
      <button
        type="button"
        aria-expanded={open}
        onClick={() => setOpen(!open)}
        className="flex w-full items-center gap-2 px-3 py-2 text-left"
      >
        <span className="flex-1">
          <span className="flex items-center gap-2 text-sm font-semibold text-fg">
            {label}
            {badge && (
              <span className="rounded-full bg-surface-muted px-2 py-0.5 text-[10px] font-medium text-fg-muted">
                {badge}
              </span>
            )}
          </span>
          <span className="block text-xs text-fg-muted">{helper}</span>
        </span>
        <ChevronDown className={cx("size-4 text-fg-muted transition-transform", open && "rotate-180")} aria-hidden />
      </button>
      {open && <div className="px-3 pb-3">{children}</div>}
    </div>
  );
}

function GrowingTextArea(props: { value: string; placeholder: string; label: string; onChange(value: string): void }) {
  const ref = useRef<HTMLTextAreaElement>(null);
  useEffect(() => {
    const element = ref.current;
    if (!element) return;
    element.style.height = "auto";
    element.style.height = `${element.scrollHeight}px`;
  }, [props.value]);
  return (
    <textarea
      ref={ref}
      rows={1}
      aria-label={props.label}
      value={props.value}
      placeholder={props.placeholder}
      onChange={(event) => props.onChange(event.target.value)}
      className="w-full resize-none overflow-hidden bg-transparent font-mono text-sm text-fg placeholder:text-fg-subtle focus:outline-none"
    />
  );
}

export function StructuredFrameworkPage({
  config,
  frameworkId,
  stored,
  save,
  action,
  strategyContext,
}: StructuredFrameworkPageProps) {
  const settings = useAssistantSettings();
  const workflow = useFrameworkWorkflow({
    kind: config.kind,
    frameworkId,
    keys: config.keys,
    stored,
    save,
    versionDelayMs: config.versionDelayMs,
    firstVersionLabel: "Version 1",
    savedMarkerMs: config.savedMarkerMs,
  });
  const [view, setView] = useState<View>("editor");
  const [layout, setLayout] = useState<"tab" | "wireframe">("tab");
  const [previewLayout, setPreviewLayout] = useState<"executive" | "wireframe">("executive");
  const [wizard, setWizard] = useState<"generate" | "revise" | null>(null);
  const [initialBrief, setInitialBrief] = useState(emptyProjectBrief);
  const [audience, setAudience] = useState<PlanningAudience>("civilian");
  const handledAction = useRef<string | null>(null);
  const { draft, history } = workflow;
  const loaded = stored !== undefined;
  const draftBlank = config.keys.every((key) => (draft[key] ?? "").trim() === "");
  const noVersions = history.versions.length === 0;
  const reviseDisabled = draftBlank && noVersions;

  const openRevise = () => {
    if (!workflow.ensureActiveVersion()) return;
    setWizard("revise");
  };

  const reviseOnArrival = useEffectEvent(openRevise);
  useEffect(() => {
    if (!action || !loaded) return;
    const marker = `${frameworkId}:${action}`;
    if (handledAction.current === marker) return;
    if (action === "revise" && draftBlank && noVersions) return;
    handledAction.current = marker;
    setView("editor");
    if (action === "generate") {
      setInitialBrief(strategyToBrief(strategyContext));
      setWizard("generate");
    } else reviseOnArrival();
  }, [action, loaded, frameworkId, draftBlank, noVersions, strategyContext]);

  const changeView = (next: View) => {
    setView(next);
    if (next !== "editor") setWizard(null);
  };

  const setField = (key: string, value: string) => workflow.setField(key, value);
  const groups = config.groups;
  const tab = groups.find((group) => group.key === config.groupTab.value) ?? groups[0]!;
  const narrative = config.narrativeText(draft);
  const summaryText = config.summary.text(draft);
  const hasAny = summaryText.trim() !== "" || !draftBlank;
  const drafting = config.drafting(draft);

  if (!loaded)
    return (
      <Card>
        <p className="text-sm text-fg-muted">{config.loadingText}</p>
      </Card>
    );

  const fieldsOf = (group: PageGroup) => [
    ...group.fields,
    ...(group.notesKey
      ? [
          {
            key: group.notesKey,
            label: "Freeform notes",
            helper: "Capture extra nuance, observations, or context that does not fit the structured fields.",
            placeholder: "Optional notes",
          },
        ]
      : []),
  ];

  return (
    <div className="mx-auto flex max-w-6xl flex-col gap-4 pb-8 pt-4">
      <header className="flex flex-wrap items-start gap-3">
        <div className="min-w-0 flex-1">
          <p className="text-xs font-semibold uppercase tracking-wide text-fg-muted">
            {view === "editor" ? config.texts.eyebrow : "Narrative preview"}
          </p>
          <h1 className="text-2xl font-semibold text-fg">
            {view === "editor" ? config.texts.title : config.texts.previewTitle}
          </h1>
          <p className="text-sm text-fg-muted">
            {view === "editor" ? config.texts.subtitle : config.texts.previewSubtitle}
          </p>
        </div>
        <div className="flex flex-wrap items-center gap-2">
          <VersionMenu
            history={history}
            draftBlank={draftBlank}
            onChoose={(id) => {
              workflow.chooseVersion(id);
              changeView("editor");
            }}
            onCopy={workflow.copyVersion}
            onDelete={workflow.deleteVersion}
          />
          <AutosaveToggle enabled={workflow.autosave} onChange={workflow.setAutosave} />
          <Button
            variant="secondary"
            disabled={workflow.saving || !workflow.dirty}
            onClick={() => void workflow.saveNow()}
          >
            {workflow.saving ? "Saving" : workflow.dirty ? "Save" : "Saved"}
          </Button>
          <Button
            onClick={() => {
              setInitialBrief(emptyProjectBrief());
              changeView("editor");
              setWizard("generate");
            }}
          >
            <Sparkles className="size-4" aria-hidden />
            Generate
          </Button>
          <Button
            variant="secondary"
            disabled={reviseDisabled}
            onClick={() => {
              changeView("editor");
              openRevise();
            }}
            title={
              reviseDisabled
                ? "Generate or save an initial version before revising."
                : "Revise the current narrative with new instructions."
            }
          >
            <Wand2 className="size-4" aria-hidden />
            Revise
          </Button>
        </div>
      </header>

      <div className="flex flex-wrap items-center gap-2">
        <SegmentButton<View>
          label="View"
          options={[
            ["editor", "Editor"],
            ["preview", "Preview"],
          ]}
          value={view}
          onChange={changeView}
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
        {view === "preview" && <CopyNarrativeButton text={narrative} label={config.texts.copyLabel} />}
      </div>

      {view === "editor" && layout === "tab" && (
        <Card className="space-y-3">
          <div
            role="tablist"
            aria-label={config.texts.tabsLabel}
            className="flex flex-wrap gap-1 border-b border-line pb-2"
          >
            {groups.map((group) => (
              <button
                key={group.key}
                type="button"
                role="tab"
                aria-selected={group.key === tab.key}
                onClick={() => config.groupTab.set(group.key)}
                className={cx(
                  "rounded-md px-3 py-1.5 text-sm font-medium",
                  group.key === tab.key ? "bg-accent text-white" : "text-fg-muted hover:bg-surface-muted",
                )}
              >
                {group.label}
              </button>
            ))}
          </div>
          <p className="text-sm text-fg-muted">{tab.description}</p>
          <h2 className="text-lg font-semibold text-fg">
            {tab.label} <span className="text-fg-muted">-</span>{" "}
            <span className="text-sm font-normal text-fg-muted">{tab.description}</span>
            {config.fieldCountInHeading && (
              <span className="ml-2 text-xs font-normal text-fg-muted">
                {tab.fields.length} field{tab.fields.length === 1 ? "" : "s"}
              </span>
            )}
          </h2>
          <div className="space-y-2">
            {fieldsOf(tab).map((field) => (
              <FieldCard
                key={field.key}
                label={field.label}
                helper={field.helper}
                hasText={(draft[field.key] ?? "").trim() !== ""}
                badge={config.fieldCountInHeading && (field as PageField).advanced ? "Advanced" : undefined}
              >
                <TextArea
                  className="font-mono"
                  aria-label={field.label}
                  placeholder={field.placeholder}
                  value={draft[field.key] ?? ""}
                  onChange={(event) => setField(field.key, event.target.value)}
                />
              </FieldCard>
            ))}
          </div>
        </Card>
      )}

      {view === "editor" && layout === "wireframe" && (
        <Card className="space-y-3">
          <p className="text-sm text-fg-muted">{config.texts.wireframeNote}</p>
          <div aria-label={config.editorName} className="space-y-4 rounded-lg bg-surface-muted p-4 font-mono text-sm">
            <p className="text-xs text-fg-muted">{config.editorName}</p>
            {groups.map((group, index) => (
              <section key={group.key} className="space-y-2">
                <h3 className="font-semibold text-accent">
                  [{index + 1}] {group.label.toUpperCase()}
                </h3>
                {fieldsOf(group).map((field) => (
                  <div key={field.key} className="flex gap-2 pl-4">
                    <span className="shrink-0 text-fg-muted">{snakeKey(field.key.split(".").pop()!)}:</span>
                    {workflow.isChanged(field.key) && (
                      <span
                        title="Unsaved change"
                        aria-label="Unsaved change"
                        className="mt-1.5 size-2 shrink-0 rounded-full bg-amber-500"
                      />
                    )}
                    <GrowingTextArea
                      label={field.label}
                      value={draft[field.key] ?? ""}
                      placeholder={field.placeholder || field.helper}
                      onChange={(value) => setField(field.key, value)}
                    />
                  </div>
                ))}
              </section>
            ))}
          </div>
        </Card>
      )}

      {view === "preview" && previewLayout === "executive" && (
        <Card className="space-y-4">
          <p className="text-sm text-fg-muted">{config.texts.executiveNote}</p>
          {!hasAny && <p className="text-sm text-fg-muted">{config.texts.emptyExecutive}</p>}
          {hasAny && (
            <article className="space-y-5">
              <section className="rounded-lg border border-accent/30 bg-accent/5 p-4">
                <h2 className="text-sm font-semibold uppercase tracking-wide text-accent">{config.summary.title}</h2>
                <PreviewText text={summaryText} />
              </section>
              {groups.map((group, index) => {
                const filled = fieldsOf(group).filter((field) => (draft[field.key] ?? "").trim() !== "");
                if (filled.length === 0) return null;
                return (
                  <section key={group.key} className="space-y-2">
                    <p className="text-[11px] font-semibold uppercase tracking-wide text-fg-muted">
                      Section {index + 1} • {group.label.toUpperCase()}
                    </p>
                    <h3 className="text-lg font-semibold text-fg">{group.label}</h3>
                    <p className="text-sm text-fg-muted">{group.description}</p>
                    {filled.map((field) => (
                      <div key={field.key} className="space-y-1">
                        <h4 className="text-sm font-semibold text-fg">{field.label}</h4>
                        <PreviewText text={draft[field.key] ?? ""} />
                      </div>
                    ))}
                  </section>
                );
              })}
            </article>
          )}
        </Card>
      )}

      {view === "preview" && previewLayout === "wireframe" && (
        <Card className="space-y-3">
          <p className="text-sm text-fg-muted">{config.texts.outlineNote}</p>
          {!hasAny ? (
            <p className="text-sm text-fg-muted">{config.texts.emptyOutline}</p>
          ) : (
            <pre
              aria-label={config.outlineName}
              className="overflow-x-auto whitespace-pre-wrap rounded-lg bg-surface-muted p-4 font-mono text-sm text-fg"
            >
              {[
                config.outlineName,
                "",
                config.summary.outlineTitle,
                "  summary:",
                ...outlineLines(summaryText).map((line) => `    ${line}`),
                ...groups.flatMap((group, index) => {
                  const filled = fieldsOf(group).filter((field) => (draft[field.key] ?? "").trim() !== "");
                  if (filled.length === 0) return [];
                  return [
                    "",
                    `[${index + 1}] ${group.label.toUpperCase()}`,
                    ...filled.flatMap((field) => [
                      `  ${snakeKey(field.label)}:`,
                      ...outlineLines(draft[field.key] ?? "").map((line) => `    ${line}`),
                    ]),
                  ];
                }),
              ].join("\n")}
            </pre>
          )}
        </Card>
      )}

      <FrameworkDraftWizard
        config={drafting}
        mode={wizard}
        initialBrief={initialBrief}
        baseVersion={workflow.activeVersion}
        settings={settings.data}
        audience={audience}
        onAudienceChange={setAudience}
        onClose={() => setWizard(null)}
        onResult={(values, mode) => workflow.applyResult(values, mode)}
      />
    </div>
  );
}
