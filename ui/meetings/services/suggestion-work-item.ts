// The project task or risk an accepted meeting suggestion becomes: a to-do
// item titled with the suggestion, noting the meeting it came from. A risk
// starts as a moderate impact of possible likelihood, as the editor's new risk does.
import type { CreateTaskInput } from "../../data";
import type { MeetingActionSuggestion } from "./meeting-actions";

const moderateImpactScore = 5;
const possibleLikelihoodPoints = 3;

export function suggestionWorkItem(
  suggestion: Pick<MeetingActionSuggestion, "kind" | "text">,
  meeting: { projectId: string; sessionId: string; sessionTitle: string },
): CreateTaskInput {
  const risk = suggestion.kind === "risk";
  const title = meeting.sessionTitle.trim() || "Meeting notes";
  return {
    projectId: meeting.projectId,
    title: suggestion.text.trim(),
    description: `From the meeting notes "${title}".`,
    status: "todo",
    priority: "medium",
    ...(risk ? { impactScore: moderateImpactScore, effortPoints: possibleLikelihoodPoints } : {}),
    metadata: {
      workItemType: suggestion.kind,
      generatedTask: true,
      meetingNoteSessionId: meeting.sessionId,
      ...(risk ? { riskLikelihood: "possible" } : {}),
    },
  };
}
