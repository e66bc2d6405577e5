// One XP bar: a label row with the level and title, the XP figures and the
// percent, over a bar with quarter and eighth tick marks.
import type { ReactNode } from "react";
import { cx } from "../../components";

export interface XpProgressBarProps {
  level: number;
  title: string;
  current: number;
  total: number;
  percent: number;
  overlay?: ReactNode;
  scopeLabel?: string;
  quarterTicks?: boolean;
  tone?: "project" | "workspace";
  action?: ReactNode;
}

const majorTicks = [25, 50, 75];
const minorTicks = [12.5, 37.5, 62.5, 87.5];

function Ticks({ className }: { className: string }) {
  return (
    <>
      {minorTicks.map((at) => (
        <span
          key={at}
          className={cx("absolute top-1/4 h-1/2 w-px", className, "opacity-40")}
          style={{ left: `${at}%` }}
          aria-hidden
        />
      ))}
      {majorTicks.map((at) => (
        <span key={at} className={cx("absolute inset-y-0 w-px", className)} style={{ left: `${at}%` }} aria-hidden />
      ))}
    </>
  );
}

export function XpProgressBar(props: XpProgressBarProps) {
  const { level, title, current, total, overlay, scopeLabel, quarterTicks = true, tone = "project", action } = props;
  const percent = Math.min(100, Math.max(0, Number.isFinite(props.percent) ? props.percent : 0));
  const name = scopeLabel ? `${scopeLabel} level ${level} progress` : `Level ${level} progress`;
  return (
    <div className="flex flex-col gap-1.5">
      <div className="flex items-center gap-2 text-xs">
        <span className="min-w-0 flex-1 truncate text-fg-muted">
          {scopeLabel ? (
            <span className="font-semibold tracking-wider text-fg-subtle uppercase [font-variant:small-caps]">
              {scopeLabel}
            </span>
          ) : (
            <span className="font-semibold text-fg">Level {level}</span>
          )}
          <span className="mx-1.5">·</span>
          <span className="font-medium text-fg">{title}</span>
        </span>
        {overlay}
        <span className="tabular-nums text-fg-muted">
          {current.toLocaleString()} / {total.toLocaleString()} · {percent.toFixed(1)}%
        </span>
        {action}
      </div>
      <div className="flex items-center gap-2">
        {scopeLabel && <span className="shrink-0 text-[0.6875rem] font-semibold text-fg-muted">Level {level}</span>}
        <div
          role="progressbar"
          aria-label={name}
          aria-valuemin={0}
          aria-valuemax={100}
          aria-valuenow={Math.round(percent * 10) / 10}
          className="relative h-2.5 flex-1 overflow-hidden rounded-full bg-surface-muted"
        >
          {quarterTicks && <Ticks className="bg-line" />}
          <div
            className={cx(
              "absolute inset-y-0 left-0 rounded-full transition-[width] duration-300",
              tone === "workspace" ? "bg-emerald-500" : "bg-accent",
            )}
            style={{ width: `${percent}%` }}
          />
          {quarterTicks && <Ticks className="bg-white/50" />}
        </div>
      </div>
    </div>
  );
}
