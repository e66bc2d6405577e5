// The Trends & Analysis panel: its header, the switch between the Trends tab
// and the Analysis tab, and the tab itself.
// "Trends (1)" marks a Trends view not visited within its revisit window.
import { useEffect, useState } from "react";
import { Button, cx } from "../../components";
import { useInsightsSettings, type Project } from "../../data";
import { isTrendsDue, trendsAnalysisReviewEvent } from "../../workspace/insights/review-states";
import { useInsightCounts } from "../../workspace/insights/insight-counts";
import { AnalysisTab } from "../analysis/analysis-tab";
import { TrendsTab } from "./trends-tab";

export type TrendsAnalysisMode = "trends" | "analysis";

// The review state changes in storage; this follows its event.
function useTrendsDue(projectId: string): boolean {
  const settings = useInsightsSettings();
  const [version, setVersion] = useState(0);
  useEffect(() => {
    const changed = (event: Event) => {
      if ((event as CustomEvent<{ projectId?: string }>).detail?.projectId === projectId)
        setVersion((value) => value + 1);
    };
    window.addEventListener(trendsAnalysisReviewEvent, changed);
    return () => window.removeEventListener(trendsAnalysisReviewEvent, changed);
  }, [projectId]);
  void version;
  return settings.data ? isTrendsDue(projectId, settings.data) : false;
}

export function TrendsAnalysisPanel({ project }: { project: Project }) {
  const [mode, setMode] = useState<TrendsAnalysisMode>("trends");
  const due = useTrendsDue(project.id);
  const shown = mode;
  const unread = useInsightCounts(project.id)?.analysis ?? 0;
  const tabs: Array<[TrendsAnalysisMode, string]> = [
    ["trends", due ? "Trends (1)" : "Trends"],
    ["analysis", unread > 0 ? `Analysis (${unread})` : "Analysis"],
  ];
  return (
    <div className="flex flex-col gap-4 p-4">
      <header className="flex flex-wrap items-end justify-between gap-3">
        <div>
          <p className="text-xs font-semibold uppercase tracking-wide text-fg-subtle">Insights</p>
          <h1 className="text-2xl font-semibold">Trends &amp; Analysis</h1>
          <p className="text-sm text-fg-muted">
            Track search interest over time. Analyze how files in the knowledge base fit in with your project.
          </p>
        </div>
        <div role="group" aria-label="Trends and analysis view" className="flex gap-1">
          {tabs.map(([id, label]) => (
            <Button
              key={id}
              variant={shown === id ? "primary" : "secondary"}
              aria-pressed={shown === id}
              className={cx(shown === id && "font-semibold")}
              onClick={() => setMode(id)}
            >
              {label}
            </Button>
          ))}
        </div>
      </header>
      {shown === "analysis" ? <AnalysisTab project={project} /> : <TrendsTab project={project} />}
    </div>
  );
}
