// Small pieces the home cards are built from: the card's head, figure tiles,
// a progress bar, a ring chart, a project badge and a task row that opens the
// task's project.
import type { ReactNode } from "react";
import { cx, readProjectAppearance, ProjectIcon } from "../../components";
import type { Project } from "../../data";

export function CardHead({ title, description, badge }: { title: string; description: string; badge?: ReactNode }) {
  return (
    <header className="space-y-0.5 pr-28">
      <div className="flex items-center gap-2">
        <h2 className="text-sm font-semibold text-fg">{title}</h2>
        {badge}
      </div>
      <p className="text-xs text-fg-muted">{description}</p>
    </header>
  );
}

export function Badge({ children, tone = "neutral" }: { children: ReactNode; tone?: "neutral" | "good" | "warn" }) {
  const tones = {
    neutral: "border-line text-fg-muted",
    good: "border-emerald-500/30 bg-emerald-500/10 text-emerald-700 dark:text-emerald-300",
    warn: "border-amber-500/30 bg-amber-500/10 text-amber-700 dark:text-amber-300",
  };
  return <span className={cx("rounded-full border px-2 py-0.5 text-[11px] font-medium", tones[tone])}>{children}</span>;
}

export function Tiles({ tiles }: { tiles: [label: string, value: ReactNode][] }) {
  return (
    <dl className="grid gap-2" style={{ gridTemplateColumns: `repeat(${tiles.length}, minmax(0, 1fr))` }}>
      {tiles.map(([label, value]) => (
        <div key={label} className="rounded-lg bg-surface-muted px-2 py-1.5">
          <dt className="truncate text-[11px] text-fg-subtle">{label}</dt>
          <dd className="text-sm font-semibold tabular-nums text-fg">{value}</dd>
        </div>
      ))}
    </dl>
  );
}

export function Bar({ percent, label }: { percent: number; label: string }) {
  return (
    <div
      role="progressbar"
      aria-label={label}
      aria-valuenow={percent}
      aria-valuemin={0}
      aria-valuemax={100}
      className="h-2 overflow-hidden rounded-full bg-surface-muted"
    >
      <div
        className="h-full rounded-full bg-accent transition-[width]"
        style={{ width: `${Math.min(100, Math.max(0, percent))}%` }}
      />
    </div>
  );
}

export interface RingSlice {
  label: string;
  value: number;
  color: string;
}

// A ring of slices in proportion to their values, with a centre text.
export function RingChart({
  slices,
  center,
  caption,
  size = 112,
}: {
  slices: RingSlice[];
  center: ReactNode;
  caption: string;
  size?: number;
}) {
  const total = slices.reduce((sum, slice) => sum + slice.value, 0);
  const radius = 40;
  const circumference = 2 * Math.PI * radius;
  let offset = 0;
  return (
    <div className="relative shrink-0" style={{ width: size, height: size }}>
      <svg viewBox="0 0 100 100" role="img" aria-label={caption} className="size-full -rotate-90">
        <circle
          cx="50"
          cy="50"
          r={radius}
          fill="none"
          stroke="currentColor"
          strokeWidth="12"
          className="text-surface-muted"
        />
        {total > 0 &&
          slices
            .filter((slice) => slice.value > 0)
            .map((slice) => {
              const length = (slice.value / total) * circumference;
              const circle = (
                <circle
                  key={slice.label}
                  cx="50"
                  cy="50"
                  r={radius}
                  fill="none"
                  stroke={slice.color}
                  strokeWidth="12"
                  strokeDasharray={`${length} ${circumference - length}`}
                  strokeDashoffset={-offset}
                />
              );
              offset += length;
              return circle;
            })}
      </svg>
      <div className="absolute inset-0 flex flex-col items-center justify-center text-center">{center}</div>
    </div>
  );
}

export function ProjectBadge({ project, size = "xs" }: { project: Project | undefined; size?: "xs" | "sm" }) {
  const appearance = readProjectAppearance(project?.metadata ?? {});
  return (
    <ProjectIcon
      icon={appearance.icon}
      color={appearance.color}
      effect={appearance.effect}
      size={size}
      label={project?.name}
    />
  );
}

export function RowLink({
  href,
  onOpen,
  children,
  className,
}: {
  href: string;
  onOpen(): void;
  children: ReactNode;
  className?: string;
}) {
  return (
    <a
      href={href}
      className={cx("flex items-center gap-2 rounded-lg px-2 py-1.5 hover:bg-surface-muted", className)}
      onClick={(event) => {
        event.preventDefault();
        onOpen();
      }}
    >
      {children}
    </a>
  );
}

export const EmptyText = ({ children }: { children: ReactNode }) => <p className="text-sm text-fg-muted">{children}</p>;
