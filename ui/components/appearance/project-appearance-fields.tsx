// The appearance fields a project is given when it is created and edited: its
// icon, color and icon effect, each in a titled block that counts the unlocked
// choices in momentum mode. Outside momentum mode no level badge is drawn and
// the locked effects are left out.
import type { ReactNode } from "react";
import { ProjectColorPicker, ProjectEffectPicker, ProjectIconPicker } from "./appearance-pickers";
import { projectColors, projectIcons, type AppearanceUnlocks, type ProjectIconEffect } from "./project-appearance";

export interface ProjectAppearanceValue {
  icon: string;
  color: string;
  effect: ProjectIconEffect;
}

export interface ProjectAppearanceTexts {
  effectTitle: string;
  iconHint?: string;
  colorHint?: string;
  effectHint?: string;
}

export interface ProjectAppearanceFieldsProps {
  value: ProjectAppearanceValue;
  onChange(patch: Partial<ProjectAppearanceValue>): void;
  momentum: boolean;
  unlocks: AppearanceUnlocks;
  // Whether icons and colors above the unlocks are offered outside momentum mode.
  allChoicesWithoutMomentum: boolean;
  texts: ProjectAppearanceTexts;
}

export function FieldBlock({
  title,
  hint,
  count,
  children,
}: {
  title: string;
  hint?: string;
  count?: string;
  children: ReactNode;
}) {
  return (
    <section className="space-y-2">
      <div className="flex items-baseline justify-between gap-2">
        <h3 className="text-sm font-semibold text-fg">{title}</h3>
        {count && <span className="text-xs text-fg-subtle">{count}</span>}
      </div>
      {hint && <p className="text-xs text-fg-muted">{hint}</p>}
      {children}
    </section>
  );
}

export function ProjectAppearanceFields({
  value,
  onChange,
  momentum,
  unlocks,
  allChoicesWithoutMomentum,
  texts,
}: ProjectAppearanceFieldsProps) {
  const everything = allChoicesWithoutMomentum && !momentum;
  return (
    <>
      <FieldBlock
        title="Icon"
        hint={texts.iconHint}
        count={momentum ? `Unlocked ${unlocks.unlockedIconCount} / ${projectIcons.length} icons` : undefined}
      >
        <ProjectIconPicker
          unlocked={everything ? null : unlocks.unlockedIconIds}
          selected={value.icon}
          showLevelBadges={momentum}
          onSelect={(icon) => onChange({ icon })}
        />
      </FieldBlock>
      <FieldBlock
        title="Color"
        hint={texts.colorHint}
        count={momentum ? `Unlocked ${unlocks.unlockedColorCount} / ${projectColors.length} colors` : undefined}
      >
        <ProjectColorPicker
          unlocked={everything ? null : unlocks.unlockedColorIds}
          selected={value.color}
          showLevelBadges={momentum}
          onSelect={(color) => onChange({ color })}
        />
      </FieldBlock>
      <FieldBlock title={texts.effectTitle} hint={texts.effectHint}>
        <ProjectEffectPicker
          unlocked={unlocks.unlockedEffectIds}
          selected={value.effect}
          showLevelBadges={momentum}
          hideLocked={!momentum}
          onSelect={(effect) => onChange({ effect })}
        />
      </FieldBlock>
    </>
  );
}
