// How the stored brief maps onto a framework: each framework field with its
// value and the brief fields that feed it as coloured chips, beside the whole
// brief; hovering a row marks its sources. For a framework of the project the
// values are its stored texts (an OPORD lists its own fields), so the view
// shows what the framework's page opens with.
import { useState } from "react";
import { cx } from "../../../components";
import type { ScqaEntry } from "../../../data";
import {
  canonicalFieldMappings,
  canonicalText,
  mappedValue,
  previewTypeOfTemplate,
  storedOpordSections,
  type CanonicalSource,
  type PreviewType,
} from "../services/canonical-field-mappings";
import { strategySections } from "../../../workspace/planning/strategy-workspace";
import type {
  ProjectFramework,
  StrategySectionId,
  StrategyWorkspace,
} from "../../../workspace/planning/planning-types";

const chipColours: Record<StrategySectionId, string> = {
  intent: "border-sky-500/40 bg-sky-500/10 text-sky-800 dark:text-sky-200",
  situation: "border-emerald-500/40 bg-emerald-500/10 text-emerald-800 dark:text-emerald-200",
  gapsNeeds: "border-amber-500/40 bg-amber-500/10 text-amber-800 dark:text-amber-200",
};

const fieldLabel = (source: CanonicalSource) => {
  const [sectionId, key] = source.split(".") as [StrategySectionId, string];
  return (
    strategySections.find((section) => section.id === sectionId)?.fields.find((field) => field.key === key)?.label ??
    key
  );
};

export interface FrameworkPreviewProps {
  brief: StrategyWorkspace;
  framework: ProjectFramework | null;
  builtinType: PreviewType;
  scqaEntry?: ScqaEntry | null;
}

export function FrameworkPreview({ brief, framework, builtinType, scqaEntry }: FrameworkPreviewProps) {
  const [hovered, setHovered] = useState<readonly CanonicalSource[]>([]);
  const type = framework ? previewTypeOfTemplate[framework.template.id] : builtinType;
  const ownOpord = framework !== null && type === "OPORD";
  const sections = ownOpord ? storedOpordSections(framework.template.schema) : type ? canonicalFieldMappings[type] : [];
  // A framework of the project shows its stored texts, the ones its own page
  // opens with; only the preview of a type shows the brief's mapped texts.
  const rowValue = (key: string, sources: readonly CanonicalSource[]) => {
    if (!framework) return mappedValue(brief, sources);
    if (type === "SCQA") return scqaEntry ? ((scqaEntry as unknown as Record<string, string | null>)[key] ?? "") : "";
    return framework.sections.find((section) => section.sectionKey === key)?.content ?? "";
  };
  return (
    <div className="grid gap-4 lg:grid-cols-[minmax(0,3fr)_minmax(0,2fr)]">
      <div className="space-y-3">
        {sections.length === 0 && (
          <p className="text-sm text-fg-muted">No preview is available for this framework type.</p>
        )}
        {sections.map((section) => (
          <section key={section.key} className="space-y-2 rounded-lg border border-line p-3">
            <h4 className="text-sm font-semibold text-fg">{section.label}</h4>
            {section.description && <p className="text-xs text-fg-muted">{section.description}</p>}
            {section.rows.map((row) => {
              const value = rowValue(row.key, row.sources);
              return (
                <div
                  key={row.key}
                  className="rounded-md border border-line/70 p-2 hover:border-accent/60"
                  onMouseEnter={() => setHovered(row.sources)}
                  onMouseLeave={() => setHovered([])}
                >
                  <p className="text-xs font-semibold text-fg">{row.label}</p>
                  <p className={cx("whitespace-pre-wrap text-sm", value ? "text-fg" : "text-fg-subtle")}>
                    {value || row.placeholder}
                  </p>
                  <div className="mt-1 flex flex-wrap gap-1">
                    {row.sources.map((source) => {
                      const sectionId = source.split(".")[0] as StrategySectionId;
                      return (
                        <span
                          key={source}
                          className={cx(
                            "rounded-full border px-2 py-0.5 text-[11px]",
                            chipColours[sectionId],
                            !canonicalText(brief, source) && "opacity-40",
                          )}
                        >
                          {fieldLabel(source)}
                        </span>
                      );
                    })}
                  </div>
                </div>
              );
            })}
          </section>
        ))}
      </div>
      <aside className="space-y-2 rounded-lg border border-line p-3">
        <h4 className="text-sm font-semibold text-fg">Canonical Strategy</h4>
        {strategySections.map((section) => (
          <div key={section.id} className="space-y-1">
            <p className="text-xs font-semibold uppercase text-fg-muted">{section.title}</p>
            {section.fields.map((field) => {
              const source = `${section.id}.${field.key}` as CanonicalSource;
              const text = canonicalText(brief, source);
              return (
                <div
                  key={source}
                  className={cx(
                    "rounded-md border px-2 py-1",
                    hovered.includes(source) ? chipColours[section.id] : "border-transparent",
                  )}
                >
                  <p className="text-xs font-medium text-fg">{field.label}</p>
                  <p className={cx("whitespace-pre-wrap text-xs", text ? "text-fg-muted" : "text-fg-subtle")}>
                    {text || field.placeholder}
                  </p>
                </div>
              );
            })}
          </div>
        ))}
      </aside>
    </div>
  );
}
