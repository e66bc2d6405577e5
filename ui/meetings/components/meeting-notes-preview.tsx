// A meeting's notes read-only, as the knowledge page shows them: a tab for each
// of the raw transcript, the refined one, the summary and the suggestions that
// has something to show. Everything is drawn as text only.
import { useState } from "react";
import { Card, cx } from "../../components";
import type { MeetingNoteTranscript } from "../../data";
import { storedSuggestions } from "../services/meeting-actions";
import { formatRawTranscript } from "../services/transcript-timing";
import { SuggestionColumns } from "./suggestion-columns";
import { SummaryCards } from "./summary-cards";

export const notProcessedMessage =
  "Meeting notes have not been processed. Open the meeting note panel to create meeting notes.";

type PreviewTab = "raw" | "refined" | "summary" | "actions";

const tabLabels: Record<PreviewTab, string> = {
  raw: "Raw Transcript",
  refined: "AI-Refined Transcript",
  summary: "Summary",
  actions: "Actions",
};

export function MeetingNotesPreview({ transcript }: { transcript: MeetingNoteTranscript | null | undefined }) {
  const [chosen, setChosen] = useState<PreviewTab>("raw");
  const raw = formatRawTranscript(transcript?.rawSegments ?? []);
  const refined = transcript?.refinedTranscript ?? "";
  const suggestions = storedSuggestions(transcript?.generatedActionItems);
  const present: PreviewTab[] = [
    ...(raw.trim() ? ["raw" as const] : []),
    ...(refined.trim() ? ["refined" as const] : []),
    ...(transcript?.hasSummaryGenerated ? ["summary" as const] : []),
    ...(suggestions.some((item) => item.status !== "discarded") ? ["actions" as const] : []),
  ];
  if (present.length === 0)
    return (
      <Card>
        <p className="text-sm text-fg-muted">{notProcessedMessage}</p>
      </Card>
    );
  const tab = present.includes(chosen) ? chosen : (present[0] ?? "raw");
  return (
    <Card className="flex flex-col gap-3">
      <div role="tablist" aria-label="Meeting notes" className="flex flex-wrap gap-1 border-b border-line">
        {present.map((entry) => (
          <button
            key={entry}
            type="button"
            role="tab"
            aria-selected={tab === entry}
            onClick={() => setChosen(entry)}
            className={cx(
              "-mb-px border-b-2 px-3 py-1.5 text-sm",
              tab === entry ? "border-accent font-medium" : "border-transparent text-fg-muted hover:text-fg",
            )}
          >
            {tabLabels[entry]}
          </button>
        ))}
      </div>
      <div role="tabpanel" aria-label={tabLabels[tab]} className="flex flex-col gap-2">
        {tab === "raw" && (
          <>
            <p className="text-xs text-fg-muted">Untouched source transcript.</p>
            <p className="whitespace-pre-wrap text-sm">{raw}</p>
          </>
        )}
        {tab === "refined" && (
          <>
            <p className="text-xs text-fg-muted">Separate AI pass for readability.</p>
            <p className="whitespace-pre-wrap text-sm">{refined}</p>
          </>
        )}
        {tab === "summary" && (
          <>
            <p className="text-xs text-fg-muted">Structured meeting recap.</p>
            <SummaryCards sections={transcript?.structuredSummarySections} generated />
          </>
        )}
        {tab === "actions" && (
          <>
            <p className="text-xs text-fg-muted">Read-only tasks and risks extracted from the meeting.</p>
            <SuggestionColumns suggestions={suggestions} generated />
          </>
        )}
      </div>
    </Card>
  );
}
