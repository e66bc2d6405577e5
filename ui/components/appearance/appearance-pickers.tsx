// The three appearance pickers of the project dialogs: icon, colour and effect.
// Given an unlocked set, the icon and colour pickers offer only those choices;
// with level badges each choice names the level that unlocks it.
import { Check, Lock } from "lucide-react";
import type { ReactNode } from "react";
import { cx } from "../class-names";
import {
  projectColors,
  projectIconEffects,
  projectIcons,
  unlockLevelOfColor,
  unlockLevelOfEffect,
  unlockLevelOfIcon,
  type ProjectIconEffect,
  type UnlockLevel,
} from "./project-appearance";
import { projectIconGlyphs } from "./project-icon-glyphs";

interface PickerProps<T extends string> {
  unlocked?: readonly string[] | null;
  selected: T;
  onSelect: (id: T) => void;
  showLevelBadges?: boolean;
}

const badgeText = (unlock: UnlockLevel) => (unlock.level === null ? "Vault" : `Lv ${unlock.level}`);

function LevelBadge({ unlock }: { unlock: UnlockLevel }) {
  return (
    <span className="pointer-events-none absolute -right-1 -top-1 rounded bg-surface-raised px-1 text-[9px] font-semibold leading-4 text-fg-muted">
      {badgeText(unlock)}
    </span>
  );
}

const choiceClasses = (selected: boolean) =>
  cx(
    "relative flex items-center justify-center rounded-md border transition-colors",
    selected ? "border-accent bg-accent/10 ring-2 ring-accent/40" : "border-line hover:bg-surface-muted",
  );

// One icon or colour choice: a radio button named by its label, whose tooltip
// names the level that unlocks it when level badges are shown.
function UnlockableChoice(props: {
  label: string;
  unlock: UnlockLevel;
  selected: boolean;
  showLevelBadges: boolean;
  className: string;
  onSelect: () => void;
  children: ReactNode;
}) {
  const { label, unlock, selected, showLevelBadges, className, onSelect, children } = props;
  return (
    <button
      type="button"
      role="radio"
      aria-checked={selected}
      aria-label={label}
      title={showLevelBadges ? `${label} · Unlocked at ${unlock.label}` : label}
      className={cx(choiceClasses(selected), className)}
      onClick={onSelect}
    >
      {children}
      {showLevelBadges && <LevelBadge unlock={unlock} />}
    </button>
  );
}

export function ProjectIconPicker({ unlocked, selected, onSelect, showLevelBadges = true }: PickerProps<string>) {
  const icons = unlocked ? projectIcons.filter((icon) => unlocked.includes(icon.id)) : projectIcons;
  return (
    <div role="radiogroup" aria-label="Icon" className="grid grid-cols-5 gap-2">
      {icons.map((icon) => {
        const Glyph = projectIconGlyphs[icon.id]!;
        return (
          <UnlockableChoice
            key={icon.id}
            label={icon.label}
            unlock={unlockLevelOfIcon(icon.id)}
            selected={icon.id === selected}
            showLevelBadges={showLevelBadges}
            className="h-10 text-fg"
            onSelect={() => onSelect(icon.id)}
          >
            <Glyph className="size-[18px]" aria-hidden />
          </UnlockableChoice>
        );
      })}
    </div>
  );
}

export function ProjectColorPicker({ unlocked, selected, onSelect, showLevelBadges = true }: PickerProps<string>) {
  const colors = unlocked ? projectColors.filter((color) => unlocked.includes(color.id)) : projectColors;
  return (
    <div role="radiogroup" aria-label="Color" className="grid grid-cols-5 gap-2">
      {colors.map((color) => (
        <UnlockableChoice
          key={color.id}
          label={color.label}
          unlock={unlockLevelOfColor(color.id)}
          selected={color.id === selected}
          showLevelBadges={showLevelBadges}
          className="h-10 gap-1.5 px-1 text-xs text-fg"
          onSelect={() => onSelect(color.id)}
        >
          <span className="size-3.5 shrink-0 rounded-full" style={{ backgroundColor: color.hex }} aria-hidden />
          <span className="truncate">{color.label}</span>
        </UnlockableChoice>
      ))}
    </div>
  );
}

export interface ProjectEffectPickerProps extends PickerProps<ProjectIconEffect> {
  hideLocked?: boolean;
}

export function ProjectEffectPicker(props: ProjectEffectPickerProps) {
  const { unlocked, selected, onSelect, showLevelBadges = true, hideLocked = false } = props;
  const isLocked = (id: string) => Boolean(unlocked) && !unlocked!.includes(id) && id !== selected;
  const effects = projectIconEffects.filter((effect) => !(hideLocked && isLocked(effect.id)));
  return (
    <div role="radiogroup" aria-label="Icon Effect" className="grid grid-cols-2 gap-2">
      {effects.map((effect) => {
        const locked = isLocked(effect.id);
        const unlock = unlockLevelOfEffect(effect.id);
        return (
          <button
            key={effect.id}
            type="button"
            role="radio"
            aria-checked={effect.id === selected}
            disabled={locked}
            title={`${effect.label} · ${locked ? "Unlocks at" : "Unlocked at"} ${unlock.label}`}
            className={cx(
              choiceClasses(effect.id === selected),
              "flex-col items-start gap-0.5 px-3 py-2 text-left",
              locked && "cursor-not-allowed opacity-50",
            )}
            onClick={() => onSelect(effect.id)}
          >
            <span className="flex items-center gap-1.5 text-sm font-medium text-fg">
              {locked ? (
                <Lock className="size-3.5" aria-hidden />
              ) : (
                effect.id === selected && <Check className="size-3.5 text-accent" aria-hidden />
              )}
              {effect.label}
            </span>
            <span className="text-xs text-fg-muted">{effect.description}</span>
            {showLevelBadges && <LevelBadge unlock={unlock} />}
          </button>
        );
      })}
    </div>
  );
}
