// The project badge: the project's glyph in its colour on a tinted square, with
// an optional animated effect. Its label is its accessible name and tooltip.
import type { CSSProperties } from "react";
import { cx } from "../class-names";
import { colorById, type ProjectIconEffect } from "./project-appearance";
import { projectIconGlyphs } from "./project-icon-glyphs";

export type ProjectIconSize = "xs" | "sm" | "md" | "lg";

const sizes: Record<ProjectIconSize, { box: number; glyph: number }> = {
  lg: { box: 48, glyph: 20 },
  md: { box: 40, glyph: 18 },
  sm: { box: 36, glyph: 18 },
  xs: { box: 28, glyph: 13 },
};

export interface ProjectIconProps {
  icon: string;
  color: string;
  effect?: ProjectIconEffect;
  label?: string;
  size?: ProjectIconSize;
  muted?: boolean;
  chromeless?: boolean;
  neutralShell?: boolean;
  className?: string;
}

// Hex colour with an alpha channel, for the tint and the border.
const withAlpha = (hex: string, alpha: number) =>
  `${hex}${Math.round(alpha * 255)
    .toString(16)
    .padStart(2, "0")}`;

export function ProjectIcon(props: ProjectIconProps) {
  const { size = "md", effect = "none", muted = false, chromeless = false, neutralShell = false } = props;
  const color = colorById(props.color);
  const Glyph = projectIconGlyphs[props.icon] ?? projectIconGlyphs.briefcase!;
  const dimensions = sizes[size];
  const plainShell = muted || neutralShell;
  const effectClass = !chromeless && !muted && effect !== "none" ? `project-icon-${effect}` : undefined;
  // Only the pulsing glow reads the badge colour as a custom property. WebKit
  // keeps memory for every element drawn with a custom property in its inline
  // style, even once the element is gone, so a list of badges redrawn on each
  // visit would grow the web process for as long as the app stays open.
  const style: CSSProperties & Record<string, string> = chromeless
    ? {}
    : {
        width: `${dimensions.box}px`,
        height: `${dimensions.box}px`,
        ...(effectClass && effect === "pulse-border" ? { "--badge-color": color.hex } : {}),
        ...(plainShell ? {} : { backgroundColor: withAlpha(color.hex, 0.14), borderColor: withAlpha(color.hex, 0.28) }),
      };
  return (
    <span
      role="img"
      aria-label={props.label}
      title={props.label}
      className={cx(
        "relative inline-flex shrink-0 items-center justify-center overflow-hidden",
        !chromeless && "rounded-lg border",
        !chromeless && plainShell && "border-line bg-surface-muted",
        effectClass,
        props.className,
      )}
      style={style}
    >
      <Glyph
        aria-hidden
        className={muted ? "text-fg-muted" : undefined}
        style={{ width: dimensions.glyph, height: dimensions.glyph, color: muted ? undefined : color.hex }}
      />
    </span>
  );
}
