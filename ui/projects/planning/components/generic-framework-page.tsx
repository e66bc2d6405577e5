// The page of a framework whose template has no page of its own: one tab per
// field, each saved on its own, beside the live narrative of the framework.
import { useEffect, useState } from "react";
import { Button, Card, TextArea, TextInput, cx, errorMessageOf, showToast } from "../../../components";
import { useProjectFramework, useSaveFrameworkSection } from "../../../workspace/planning/use-frameworks";
import { flattenSectionFields, sectionPathLabel } from "../../../data";
import { renderFrameworkNarrative } from "../../../workspace/planning/planning-narratives";

export function GenericFrameworkPage({ frameworkId, projectId }: { frameworkId: string; projectId: string }) {
  const framework = useProjectFramework(projectId, frameworkId);
  const saveSection = useSaveFrameworkSection(projectId, frameworkId);
  const [chosen, setChosen] = useState<string | null>(null);
  const [text, setText] = useState("");
  const data = framework.data;
  const fields = data ? flattenSectionFields(data.template.schema.sections) : [];
  const field = fields.find((entry) => entry.key === chosen) ?? fields[0];
  const section = data?.sections.find((entry) => entry.sectionKey === field?.key);
  const storedText = section?.content ?? "";
  useEffect(() => setText(storedText), [field?.key, storedText]);

  if (framework.isPending)
    return (
      <Card>
        <p className="text-sm text-fg-muted">Preparing framework...</p>
      </Card>
    );
  if (!data)
    return (
      <Card>
        <p className="text-sm text-fg-muted">The framework could not be found in this project.</p>
      </Card>
    );
  const narrative = field ? renderFrameworkNarrative(data, { [field.key]: text }) : renderFrameworkNarrative(data);
  const path = field ? sectionPathLabel(data.template.schema.sections, field.key) : "";

  const save = async () => {
    if (!section) return;
    try {
      await saveSection.mutateAsync({ sectionId: section.id, content: text });
    } catch (error) {
      showToast("Could not save section", errorMessageOf(error), "error");
    }
  };

  return (
    <div className="mx-auto flex max-w-6xl flex-col gap-4 pb-8 pt-4">
      <header>
        <p className="text-xs font-semibold uppercase tracking-wide text-fg-muted">Framework</p>
        <h1 className="text-2xl font-semibold text-fg">{data.template.name || "Framework"}</h1>
        <p className="text-sm text-fg-muted">{data.template.description}</p>
      </header>
      <div className="grid gap-4 lg:grid-cols-2">
        <Card className="space-y-3">
          <div role="tablist" aria-label="Framework fields" className="flex flex-wrap gap-1 border-b border-line pb-2">
            {fields.map((entry) => (
              <button
                key={entry.key}
                type="button"
                role="tab"
                aria-selected={entry.key === field?.key}
                onClick={() => setChosen(entry.key)}
                className={cx(
                  "rounded-md px-3 py-1.5 text-sm",
                  entry.key === field?.key ? "bg-accent text-white" : "text-fg-muted hover:bg-surface-muted",
                )}
              >
                {entry.label}
              </button>
            ))}
          </div>
          {field && (
            <div className="space-y-2">
              <h2 className="text-lg font-semibold text-fg">{field.label}</h2>
              {path && path !== field.label && <p className="text-xs text-fg-muted">{path}</p>}
              <p className="text-sm text-fg-muted">{field.hint}</p>
              <div className="flex gap-2 text-[11px]">
                <span className="rounded-full bg-surface-muted px-2 py-0.5">
                  {field.structured ? "Structured" : "Narrative"}
                </span>
                {field.required && <span className="rounded-full bg-surface-muted px-2 py-0.5">Required</span>}
              </div>
              {field.input === "short-text" ? (
                <TextInput
                  aria-label={field.label}
                  value={text}
                  placeholder={field.placeholder || field.hint}
                  onChange={(event) => setText(event.target.value)}
                />
              ) : (
                <TextArea
                  aria-label={field.label}
                  className={field.input === "list" ? "min-h-40" : "min-h-28"}
                  value={text}
                  placeholder={field.placeholder || field.hint}
                  onChange={(event) => setText(event.target.value)}
                />
              )}
              <Button disabled={text === storedText || saveSection.isPending || !section} onClick={() => void save()}>
                Save
              </Button>
            </div>
          )}
        </Card>
        <Card className="space-y-2">
          <p className="text-xs font-semibold uppercase tracking-wide text-fg-muted">Narrative Preview</p>
          <h2 className="text-lg font-semibold text-fg">Live {data.template.name} narrative</h2>
          <p className="text-sm text-fg-muted">
            This updates as you save sections and turns the framework into reusable project context.
          </p>
          <pre className="whitespace-pre-wrap rounded-lg bg-surface-muted p-3 font-mono text-sm text-fg">
            {narrative || "Start filling in sections to generate a narrative for this framework."}
          </pre>
        </Card>
      </div>
    </div>
  );
}
