// The project's Strategy section: the eighteen-field strategy brief in three
// sections, its AI drafting, search over the brief and the frameworks, and the
// Frameworks view that adds, previews, opens and deletes the project's
// frameworks.
import { useEffect, useMemo, useState } from "react";
import { useNavigate } from "@tanstack/react-router";
import { Search, Sparkles, Wand2 } from "lucide-react";
import { Button, Card, TextArea, TextInput, cx, errorMessageOf, showToast } from "../../../components";
import { useAssistantSettings } from "../../../data";
import { useRouteProject } from "../../../routing";
import { useAppStore } from "../../../stores";
import {
  useCreateFramework,
  useDeleteFramework,
  useFrameworkTemplates,
  useProjectFrameworks,
  useScqaEntries,
} from "../../../workspace/planning/use-frameworks";
import { sectionSaveEmpty, useStrategyBrief } from "../hooks/use-strategy-brief";
import { frameworkDisplayName } from "../../../workspace/planning/framework-names";
import {
  orderFrameworks,
  reconcileFrameworkOrder,
  useFrameworkOrder,
  writeFrameworkOrder,
} from "../../../workspace/planning/framework-order";
import { buildPlanningNarratives } from "../../../workspace/planning/planning-narratives";
import type { StrategyDraftMode } from "../services/strategy-draft";
import { searchStrategyContent, type StrategySearchResult } from "../services/strategy-search";
import {
  strategyIsComplete,
  strategySectionHasContent,
  strategySections,
} from "../../../workspace/planning/strategy-workspace";
import type { PreviewType } from "../services/canonical-field-mappings";
import type { StrategySectionId, StrategyWorkspace } from "../../../workspace/planning/planning-types";
import { DeleteFrameworkDialog, FrameworkPickerDialog } from "./framework-dialogs";
import { FrameworkPreview } from "./framework-preview";
import { StrategyDraftWizard } from "./strategy-draft-wizard";
import { StrategySearchPanel } from "./strategy-search-panel";

type View = StrategySectionId | "framework";
const gateText = "Fill out Intent, Situation, and Gaps & Needs before creating or generating frameworks.";
const sectionRefineGate = "Fill out Intent, Situation, and Gaps & Needs before refining.";

// A disabled button shows no tooltip, so the reason it waits stands beside it.
function DisabledReason({ text }: { text: string }) {
  return (
    <p role="note" className="text-xs text-fg-muted">
      {text}
    </p>
  );
}
const questions: Record<StrategySectionId, string> = {
  intent: "What are we trying to accomplish?",
  situation: "What is true right now?",
  gapsNeeds: "What is missing, risky, or required?",
};

function SectionCard({
  eyebrow,
  title,
  question,
  count,
  complete,
  active,
  onClick,
}: {
  eyebrow: string;
  title: string;
  question: string;
  count: string;
  complete: boolean;
  active: boolean;
  onClick(): void;
}) {
  return (
    <button
      type="button"
      onClick={onClick}
      aria-pressed={active}
      className={cx(
        "rounded-lg border p-3 text-left transition-colors",
        active ? "border-accent bg-accent/10" : "border-line bg-surface hover:bg-surface-muted",
      )}
    >
      <span className="flex items-center justify-between text-[11px] font-semibold uppercase tracking-wide text-fg-muted">
        {eyebrow}
        <span
          className={cx("size-2 rounded-full", complete ? "bg-emerald-500" : "bg-line")}
          aria-label={complete ? "Complete" : "Incomplete"}
        />
      </span>
      <span className="mt-1 block text-sm font-semibold text-fg">{title}</span>
      <span className="block text-xs text-fg-muted">{question}</span>
      <span className="mt-2 block text-xs text-fg-muted">{count}</span>
    </button>
  );
}

function SectionEditor({
  sectionId,
  brief,
  disabled,
  onChange,
  onSave,
}: {
  sectionId: StrategySectionId;
  brief: StrategyWorkspace;
  disabled: boolean;
  onChange(key: string, value: string): void;
  onSave(): void;
}) {
  const section = strategySections.find((entry) => entry.id === sectionId)!;
  const values = brief[sectionId] as unknown as Record<string, string>;
  return (
    <Card className="space-y-3">
      <div className="flex items-start gap-3">
        <div className="flex-1">
          <h2 className="text-lg font-semibold text-fg">{section.title}</h2>
          <p className="text-sm text-fg-muted">{section.description}</p>
        </div>
        <Button disabled={disabled} onClick={onSave}>
          {section.cta}
        </Button>
      </div>
      <div className="grid gap-3 md:grid-cols-2">
        {section.fields.map((field) => (
          <label key={field.key} className="block space-y-1 text-sm font-medium text-fg">
            <span>{field.label}</span>
            <TextArea
              value={values[field.key] ?? ""}
              placeholder={field.placeholder}
              onChange={(event) => onChange(field.key, event.target.value)}
            />
          </label>
        ))}
      </div>
    </Card>
  );
}

export function PlanningWorkspace({ projectId }: { projectId: string }) {
  const navigate = useNavigate();
  const project = useRouteProject(projectId);
  const editor = useStrategyBrief(projectId, project);
  const settings = useAssistantSettings();
  const templates = useFrameworkTemplates();
  const frameworksQuery = useProjectFrameworks(projectId);
  const scqaEntries = useScqaEntries(projectId);
  const create = useCreateFramework(projectId);
  const remove = useDeleteFramework(projectId);
  const selectedIds = useAppStore((state) => state.selectedPlanningFrameworkIds);
  const setSelected = useAppStore((state) => state.setSelectedPlanningFrameworkId);
  const pickerProjectId = useAppStore((state) => state.planningFrameworkPickerProjectId);
  const [view, setView] = useState<View>("intent");
  const [query, setQuery] = useState("");
  const [wizard, setWizard] = useState<StrategyDraftMode | null>(null);
  const [deleting, setDeleting] = useState<string | null>(null);
  const [previewType, setPreviewType] = useState<PreviewType>("SCQA");
  const savedOrder = useFrameworkOrder(projectId);

  const frameworks = useMemo(
    () => orderFrameworks(frameworksQuery.data ?? [], savedOrder),
    [frameworksQuery.data, savedOrder],
  );
  useEffect(() => {
    if (!frameworksQuery.data) return;
    const reconciled = reconcileFrameworkOrder(savedOrder, frameworksQuery.data);
    if (reconciled.join("\n") !== savedOrder.join("\n")) writeFrameworkOrder(projectId, reconciled);
  }, [frameworksQuery.data, projectId, savedOrder]);

  const selectedId = frameworks.some((entry) => entry.instance.id === selectedIds[projectId])
    ? selectedIds[projectId]!
    : (frameworks[0]?.instance.id ?? null);
  useEffect(() => {
    if (frameworksQuery.data && (selectedIds[projectId] ?? null) !== selectedId) setSelected(projectId, selectedId);
  }, [frameworksQuery.data, selectedId, selectedIds, projectId, setSelected]);
  const selected = frameworks.find((entry) => entry.instance.id === selectedId) ?? null;

  const stored = editor.stored;
  const complete = strategyIsComplete(stored);
  const narratives = useMemo(
    () => buildPlanningNarratives({ scqaEntries: scqaEntries.data, frameworks, strategyContext: stored }),
    [scqaEntries.data, frameworks, stored],
  );
  const results = useMemo(
    () => searchStrategyContent({ brief: stored, frameworks, narratives, templates: templates.data, query }),
    [stored, frameworks, narratives, templates.data, query],
  );
  const searching = query.trim().length > 1;
  const selectedNarrative = selected
    ? narratives.find((entry) => entry.frameworkId === selected.instance.id)
    : undefined;

  const openFramework = (frameworkId: string, action?: "generate" | "revise") => {
    setSelected(projectId, frameworkId);
    void navigate({
      to: "/projects/$projectId/planning/$frameworkId",
      params: { projectId, frameworkId },
      search: action ? { action } : {},
    });
  };

  const saveSection = async () => {
    const title = strategySections.find((section) => section.id === view)?.title;
    try {
      await editor.saveNow();
      showToast(title ? `${title} saved` : "Strategy saved", "Your strategy context has been updated.", "success");
    } catch (error) {
      // A refused update has shown its own toast already.
      if (error instanceof Error && error.message === sectionSaveEmpty)
        showToast("Could not update project", error.message, "error");
    }
  };

  const saveResult = async (result: StrategyWorkspace, mode: StrategyDraftMode) => {
    try {
      await editor.saveResult(result);
    } catch (error) {
      showToast("Could not save strategy", errorMessageOf(error), "error");
      throw error;
    }
    if (mode === "generate")
      showToast("Strategy generated", "Your canonical strategy was generated and saved automatically.", "success");
    else showToast("Strategy refined", "Your canonical strategy was refined and saved automatically.", "success");
  };

  const createFramework = async (templateId: string, name: string) => {
    try {
      const framework = await create.mutateAsync({ templateId, title: name });
      useAppStore.getState().closePlanningFrameworkPicker();
      setView("framework");
      setSelected(projectId, framework.instance.id);
    } catch (error) {
      showToast("Could not create framework", errorMessageOf(error), "error");
    }
  };

  const confirmDelete = async () => {
    const frameworkId = deleting;
    if (!frameworkId) return;
    try {
      await remove.mutateAsync(frameworkId);
      useAppStore.getState().removeEditorTab(`framework:${projectId}:${frameworkId}`);
      if (selectedIds[projectId] === frameworkId) setSelected(projectId, null);
    } catch (error) {
      showToast("Could not delete framework", errorMessageOf(error), "error");
    } finally {
      setDeleting(null);
    }
  };

  const openResult = (result: StrategySearchResult) => {
    if (result.sectionId) setView(result.sectionId);
    else if (result.frameworkId) {
      setView("framework");
      setSelected(projectId, result.frameworkId);
    }
    setQuery("");
  };

  const inSection = view !== "framework";
  const frameworkGenerateTitle = !complete
    ? gateText
    : frameworks.length > 0
      ? "Generate framework content from canonical strategy."
      : "Add a framework to generate.";
  const frameworkRefineTitle = !complete
    ? gateText
    : !selected
      ? "Choose a framework before refining."
      : selectedNarrative
        ? "Refine this framework."
        : "Generate or save framework content before refining.";
  const frameworkGenerateEnabled = complete && frameworks.length > 0;
  const frameworkRefineEnabled = complete && Boolean(selected) && Boolean(selectedNarrative);
  const builtinTypes: PreviewType[] = ["SCQA", "OPORD", "SWOT"];

  return (
    <div className="mx-auto flex max-w-6xl flex-col gap-4 pb-8 pt-4">
      <header className="flex flex-wrap items-start gap-3">
        <div className="min-w-0 flex-1">
          <p className="text-xs font-semibold uppercase tracking-wide text-fg-muted">Strategy</p>
          <h1 className="text-2xl font-semibold text-fg">Strategy Workspace</h1>
          <p className="text-sm text-fg-muted">Capture the base strategy, then package it into reusable frameworks.</p>
        </div>
        {inSection ? (
          <div className="flex max-w-sm flex-col items-end gap-1">
            <div className="flex gap-2">
              <Button onClick={() => setWizard("generate")}>
                <Sparkles className="size-4" aria-hidden />
                Generate
              </Button>
              <Button
                variant="secondary"
                disabled={!complete}
                onClick={() => setWizard("refine")}
                title={complete ? "Refine the canonical strategy with AI." : sectionRefineGate}
              >
                <Wand2 className="size-4" aria-hidden />
                Refine
              </Button>
            </div>
            {!complete && <DisabledReason text={sectionRefineGate} />}
          </div>
        ) : (
          <div className="flex max-w-sm flex-col items-end gap-1">
            <div className="flex gap-2">
              <Button
                disabled={!frameworkGenerateEnabled}
                title={frameworkGenerateTitle}
                onClick={() =>
                  selected
                    ? openFramework(selected.instance.id, "generate")
                    : useAppStore.getState().openPlanningFrameworkPicker(projectId)
                }
              >
                <Sparkles className="size-4" aria-hidden />
                Generate
              </Button>
              <Button
                variant="secondary"
                disabled={!frameworkRefineEnabled}
                title={frameworkRefineTitle}
                onClick={() => selected && openFramework(selected.instance.id, "revise")}
              >
                <Wand2 className="size-4" aria-hidden />
                Refine
              </Button>
            </div>
            {/* The missing brief is said once, beside "Add Framework". */}
            {complete && !frameworkGenerateEnabled && <DisabledReason text={frameworkGenerateTitle} />}
            {complete && frameworkGenerateEnabled && !frameworkRefineEnabled && (
              <DisabledReason text={frameworkRefineTitle} />
            )}
          </div>
        )}
      </header>

      <label className="relative block">
        <Search className="pointer-events-none absolute left-3 top-2.5 size-4 text-fg-subtle" aria-hidden />
        <TextInput
          className="pl-9"
          value={query}
          aria-label="Search strategy"
          placeholder="Search strategy content, frameworks, and narrative text"
          onChange={(event) => setQuery(event.target.value)}
        />
      </label>
      {searching && <StrategySearchPanel results={results} query={query} onOpen={openResult} />}

      <div className="grid gap-3 sm:grid-cols-2 lg:grid-cols-4">
        {strategySections.map((section) => {
          const values = stored[section.id] as unknown as Record<string, string>;
          const filled = section.fields.filter((field) => (values[field.key] ?? "").trim() !== "").length;
          return (
            <SectionCard
              key={section.id}
              eyebrow={section.eyebrow}
              title={section.title}
              question={questions[section.id]}
              count={`${filled} of ${section.fields.length} fields filled`}
              complete={strategySectionHasContent(stored, section.id)}
              active={view === section.id}
              onClick={() => setView(section.id)}
            />
          );
        })}
        <SectionCard
          eyebrow="Framework Outputs"
          title="Frameworks"
          question="How do we structure this strategy?"
          count={`${frameworks.length} framework${frameworks.length === 1 ? "" : "s"}`}
          complete={frameworks.length > 0}
          active={view === "framework"}
          onClick={() => setView("framework")}
        />
      </div>

      {inSection && (
        <SectionEditor
          sectionId={view}
          brief={editor.brief}
          disabled={editor.saving}
          onChange={(key, value) => editor.setField(view, key, value)}
          onSave={() => void saveSection()}
        />
      )}

      {!inSection && (
        <Card className="space-y-4">
          <div className="flex flex-wrap items-end gap-2">
            <label className="block min-w-64 flex-1 space-y-1 text-sm font-medium text-fg">
              <span>Framework</span>
              {frameworks.length > 0 ? (
                <select
                  className="block h-9 w-full rounded-md border border-line bg-surface px-3 text-sm"
                  value={selectedId ?? ""}
                  onChange={(event) => setSelected(projectId, event.target.value)}
                >
                  {frameworks.map((entry) => (
                    <option key={entry.instance.id} value={entry.instance.id}>
                      {frameworkDisplayName(entry)}
                    </option>
                  ))}
                </select>
              ) : (
                <select
                  className="block h-9 w-full rounded-md border border-line bg-surface px-3 text-sm"
                  value={previewType}
                  onChange={(event) => setPreviewType(event.target.value as PreviewType)}
                >
                  {builtinTypes.map((type) => (
                    <option key={type} value={type}>
                      {type}
                    </option>
                  ))}
                </select>
              )}
            </label>
            <Button
              disabled={!complete}
              title={complete ? "Add a framework to this project." : gateText}
              onClick={() => useAppStore.getState().openPlanningFrameworkPicker(projectId)}
            >
              Add Framework
            </Button>
            <Button
              variant="secondary"
              disabled={!selected}
              onClick={() => selected && openFramework(selected.instance.id)}
            >
              Open
            </Button>
            <Button
              variant="secondary"
              disabled={!selected}
              onClick={() => selected && setDeleting(selected.instance.id)}
            >
              Delete
            </Button>
          </div>
          {!complete && <DisabledReason text={gateText} />}
          {frameworksQuery.isPending ? (
            <p className="text-sm text-fg-muted">Loading strategy frameworks...</p>
          ) : (
            <>
              <div>
                <h3 className="text-base font-semibold text-fg">
                  {frameworks.length > 0 ? "Framework Fields" : "Framework Preview"}
                </h3>
                <p className="text-sm text-fg-muted">
                  {frameworks.length > 0
                    ? selected?.template.description || "Preview mapped canonical strategy content for this framework."
                    : editor.stored && strategySections.some((section) => strategySectionHasContent(stored, section.id))
                      ? "Colored chips show which canonical fields feed each framework field."
                      : "Fill out Intent, Situation, and Gaps & Needs to preview mapped framework content."}
                </p>
              </div>
              <FrameworkPreview
                brief={stored}
                framework={selected}
                builtinType={previewType}
                scqaEntry={
                  selected
                    ? scqaEntries.data?.find((entry) => entry.frameworkInstanceId === selected.instance.id)
                    : null
                }
              />
            </>
          )}
        </Card>
      )}

      <StrategyDraftWizard
        mode={wizard}
        settings={settings.data}
        current={editor.brief}
        onClose={() => setWizard(null)}
        onResult={saveResult}
      />
      <FrameworkPickerDialog
        open={pickerProjectId === projectId}
        templates={templates.data ?? []}
        loading={templates.isPending}
        creating={create.isPending}
        onClose={() => useAppStore.getState().closePlanningFrameworkPicker()}
        onCreate={(templateId, name) => void createFramework(templateId, name)}
      />
      <DeleteFrameworkDialog
        name={
          deleting
            ? frameworkDisplayName(frameworks.find((entry) => entry.instance.id === deleting) ?? { templateName: "" })
            : null
        }
        busy={remove.isPending}
        onCancel={() => setDeleting(null)}
        onConfirm={() => void confirmDelete()}
      />
    </div>
  );
}
