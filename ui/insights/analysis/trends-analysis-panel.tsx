// The Trends & Analysis panel: its header and the switch between its tabs.
// Each tab is registered in `trendsAnalysisTabs`; the switch lists those that
// exist, with the Analysis tab's unread count on its label.
import { useState, type ComponentType } from "react";
import { Button } from "../../components";
import type { Project } from "../../data";
import { useInsightCounts } from "../../workspace/insights/insight-counts";
import { InsightsHeader } from "../shared/insights-header";
import { AnalysisTab } from "./analysis-tab";

export type TrendsAnalysisMode = "trends" | "analysis";

export const trendsAnalysisTabs: Array<{ mode: TrendsAnalysisMode; label: string; Body: ComponentType<{ project: Project }> }> = [
  { mode: "analysis", label: "Analysis", Body: AnalysisTab },
];

export function TrendsAnalysisPanel({ project }: { project: Project }) {
  const [mode, setMode] = useState<TrendsAnalysisMode>(trendsAnalysisTabs[0]!.mode);
  const counts = useInsightCounts(project.id);
  const tab = trendsAnalysisTabs.find((candidate) => candidate.mode === mode) ?? trendsAnalysisTabs[0]!;
  const labelOf = (candidate: (typeof trendsAnalysisTabs)[number]) =>
    candidate.mode === "analysis" && counts && counts.analysis > 0 ? `${candidate.label} (${counts.analysis})` : candidate.label;
  return (
    <div className="flex flex-col gap-4">
      <InsightsHeader title="Trends & Analysis" description="Track search interest over time. Analyze how files in the knowledge base fit in with your project.">
        <div role="group" aria-label="Trends and analysis view" className="flex gap-1">
          {trendsAnalysisTabs.map((candidate) => (
            <Button key={candidate.mode} variant={candidate.mode === tab.mode ? "primary" : "secondary"} aria-pressed={candidate.mode === tab.mode}
              onClick={() => setMode(candidate.mode)}>{labelOf(candidate)}</Button>
          ))}
        </div>
      </InsightsHeader>
      <tab.Body project={project} />
    </div>
  );
}
