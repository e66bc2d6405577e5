// The experience choice of a project and the streak days of a momentum project,
// used when a project is created and in its settings.
import { Flame, LayoutGrid } from "lucide-react";
import { cx } from "../class-names";
import { weekdayLabels, type ExperienceMode } from "../../data";
import { experienceModeOptions, toggleStreakDay } from "./experience-modes";

export function ExperienceModePicker({
  value,
  onChange,
}: {
  value: ExperienceMode;
  onChange: (mode: ExperienceMode) => void;
}) {
  return (
    <section className="space-y-3">
      <div>
        <h3 className="text-sm font-semibold text-fg">Project Experience</h3>
        <p className="text-xs text-fg-muted">Pick your type of progress/feedback when working on this project.</p>
      </div>
      <div role="radiogroup" aria-label="Project experience" className="grid gap-2">
        {experienceModeOptions.map((option) => {
          const chosen = option.id === value;
          const Icon = option.id === "momentum" ? Flame : LayoutGrid;
          return (
            <button
              key={option.id}
              type="button"
              role="radio"
              aria-checked={chosen}
              className={cx(
                "flex gap-3 rounded-lg border p-3 text-left transition-colors",
                chosen ? "border-accent bg-accent/10 ring-2 ring-accent/30" : "border-line hover:bg-surface-muted",
              )}
              onClick={() => onChange(option.id)}
            >
              <Icon className={cx("mt-0.5 size-5 shrink-0", chosen ? "text-accent" : "text-fg-muted")} aria-hidden />
              <span className="min-w-0 space-y-1">
                <span className="flex items-center gap-2">
                  <span className="text-sm font-semibold text-fg">{option.title}</span>
                  <span
                    className={cx(
                      "rounded px-1.5 text-[10px] font-semibold uppercase leading-4",
                      option.badgeTone === "amber"
                        ? "bg-amber-500/15 text-amber-600 dark:text-amber-400"
                        : "bg-surface-raised text-fg-muted",
                    )}
                  >
                    {option.badge}
                  </span>
                </span>
                <span className="block text-xs text-fg-muted">{option.description}</span>
                <span className="flex flex-wrap gap-1">
                  {option.chips.map((chip) => (
                    <span
                      key={chip}
                      className="rounded-full border border-line px-2 text-[11px] leading-5 text-fg-muted"
                    >
                      {chip}
                    </span>
                  ))}
                </span>
              </span>
            </button>
          );
        })}
      </div>
      <p className="text-xs text-fg-subtle">You can switch experiences anytime in Project Settings.</p>
    </section>
  );
}

export function StreakDayPicker({
  selected,
  onChange,
}: {
  selected: readonly number[];
  onChange: (days: number[]) => void;
}) {
  return (
    <section className="space-y-2">
      <div>
        <h3 className="text-sm font-semibold text-fg">Streak Days</h3>
        <p className="text-xs text-fg-muted">Choose which weekdays count toward Momentum streaks.</p>
      </div>
      <div className="flex gap-1.5">
        {weekdayLabels.map((label, day) => (
          <button
            key={label}
            type="button"
            aria-pressed={selected.includes(day)}
            className={cx(
              "h-8 flex-1 rounded-md border text-xs font-medium transition-colors",
              selected.includes(day)
                ? "border-accent bg-accent text-white"
                : "border-line text-fg-muted hover:bg-surface-muted",
            )}
            onClick={() => onChange(toggleStreakDay(selected, day))}
          >
            {label}
          </button>
        ))}
      </div>
      <p className="text-xs text-fg-subtle">At least one day must remain selected.</p>
    </section>
  );
}
