// The Gantt chart's options while its page is open, and the "Gantt View" menu
// that edits them: fit, what the chart displays, the task badges and density.
import { useCallback, useState } from "react";
import { cx } from "../../../../components";
import {
  defaultGanttOptions,
  ganttBadgeFields,
  type GanttBadgeField,
  type GanttDensity,
  type GanttOptions,
} from "../../services/gantt/gantt-badges";
import { clampGanttZoom } from "../../services/gantt/gantt-range";

export type GanttOptionsUpdate = (patch: Partial<GanttOptions>) => void;

export function useGanttOptions(initial: Partial<GanttOptions> = {}): [GanttOptions, GanttOptionsUpdate] {
  const [options, setOptions] = useState<GanttOptions>(() => ({ ...defaultGanttOptions, ...initial }));
  const update = useCallback<GanttOptionsUpdate>((patch) => {
    setOptions((current) => {
      const next = { ...current, ...patch };
      next.zoom = clampGanttZoom(next.zoom);
      return next;
    });
  }, []);
  return [options, update];
}

const displayToggles: { key: "showToday" | "showWeekends" | "showWeekdayInAxis" | "showYearInAxis"; label: string }[] =
  [
    { key: "showToday", label: "Today marker" },
    { key: "showWeekends", label: "Weekend shading" },
    { key: "showWeekdayInAxis", label: "Day of week" },
    { key: "showYearInAxis", label: "Year indicator" },
  ];

function Heading({ children }: { children: string }) {
  return <p className="px-2 pb-1 pt-2 text-[11px] font-semibold uppercase tracking-wide text-fg-muted">{children}</p>;
}

function CheckItem({
  label,
  checked,
  onChange,
}: {
  label: string;
  checked: boolean;
  onChange: (checked: boolean) => void;
}) {
  return (
    <label className="flex cursor-pointer items-center gap-2 rounded px-2 py-1 text-sm text-fg hover:bg-surface-muted">
      <input type="checkbox" checked={checked} onChange={(event) => onChange(event.target.checked)} />
      {label}
    </label>
  );
}

export function GanttViewMenu({ options, onChange }: { options: GanttOptions; onChange: GanttOptionsUpdate }) {
  const toggleBadge = (field: GanttBadgeField, on: boolean) => {
    const chosen = new Set(options.taskBadgeFields);
    if (on) chosen.add(field);
    else chosen.delete(field);
    onChange({ taskBadgeFields: ganttBadgeFields.map((f) => f.id).filter((id) => chosen.has(id)) });
  };
  return (
    <div role="group" aria-label="Gantt View" className="w-60 text-sm">
      <p className="px-2 pt-1 text-xs font-semibold text-fg">Gantt View</p>
      <button
        type="button"
        onClick={() => onChange({ zoom: 1, panOffsetDays: 0 })}
        className="mt-1 w-full rounded px-2 py-1 text-left text-sm text-fg hover:bg-surface-muted"
      >
        Fit
      </button>
      <Heading>Display</Heading>
      {displayToggles.map((toggle) => (
        <CheckItem
          key={toggle.key}
          label={toggle.label}
          checked={options[toggle.key]}
          onChange={(on) => onChange({ [toggle.key]: on })}
        />
      ))}
      <Heading>Task badges</Heading>
      {ganttBadgeFields.map((field) => (
        <CheckItem
          key={field.id}
          label={field.label}
          checked={options.taskBadgeFields.includes(field.id)}
          onChange={(on) => toggleBadge(field.id, on)}
        />
      ))}
      <Heading>Density</Heading>
      <div className="flex gap-1 px-2 pb-1" role="radiogroup" aria-label="Density">
        {(["compact", "comfortable"] as GanttDensity[]).map((density) => (
          <button
            key={density}
            type="button"
            role="radio"
            aria-checked={options.density === density}
            onClick={() => onChange({ density })}
            className={cx(
              "rounded border px-2 py-0.5 text-xs",
              options.density === density ? "border-accent bg-accent/10 text-accent" : "border-line text-fg-muted",
            )}
          >
            {density}
          </button>
        ))}
      </div>
    </div>
  );
}
