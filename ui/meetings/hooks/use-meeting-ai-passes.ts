// The three AI passes over a stored transcript (refinement, summary, action
// suggestions) and the review of the suggestions. Each pass runs only from its
// button, writes its fields and clears what depended on the previous result;
// every review decision is written at once, one write after another, so none
// is lost to a reload or to a second click while the first is being stored.
import { useCallback, useMemo, useRef, useState } from "react";
import {
  assistantChatService,
  enabledOllamaNames,
  requestProviderChat,
  useOllamaModelNames,
  type ApiKeys,
} from "../../ai";
import { reportAction, useAssistantSettings, type MeetingNoteTranscript, type ReasoningLevel } from "../../data";
import { useCreateTask } from "../../workspace/work-items/use-tasks";
import {
  acceptSuggestion,
  actionsMessages,
  discardSuggestion,
  readActionsReply,
  saveSuggestionEdit,
  storedSuggestions,
  suggestionsOf,
  type MeetingActionSuggestion,
} from "../services/meeting-actions";
import {
  defaultMeetingAiModel,
  defaultReasoning,
  meetingModelChoice,
  meetingModelGroups,
  settledMeetingModel,
  type MeetingAiModelGroup,
  type MeetingAiPass,
} from "../services/meeting-ai-models";
import { hasSummarySections, readSummaryReply, summaryMessages } from "../services/meeting-summary";
import { replyAnswer } from "../services/model-reply";
import { suggestionWorkItem } from "../services/suggestion-work-item";
import { refineTranscript, refinementFailed } from "../services/transcript-refinement";
import { formatRawTranscript } from "../services/transcript-timing";
import { useTranscriptWriter } from "./meeting-queries";

export const summaryModelInvalid = "Choose a valid summary model.";
export const actionsModelInvalid = "Choose a valid actions model.";
export const summaryFirst = "Generate the summary first.";
export const summaryFailed = "Could not generate the summary.";
export const actionsFailed = "Could not generate actions.";
export const transcriptChanged = "The transcript changed while this pass ran. Run it again on the new transcript.";

export interface PassPicker {
  value: string;
  reasoning: ReasoningLevel;
  setValue: (value: string) => void;
  setReasoning: (level: ReasoningLevel) => void;
}

export interface MeetingPassesInput {
  projectId: string;
  sessionId: string;
  sessionTitle: string;
  transcript: MeetingNoteTranscript | null | undefined;
}

const messageOf = (error: unknown, fallback: string) =>
  error instanceof Error && error.message ? error.message : fallback;

function usePicker(pass: MeetingAiPass, groups: readonly MeetingAiModelGroup[]): PassPicker {
  const [chosen, setValue] = useState(defaultMeetingAiModel);
  const [reasoning, setReasoning] = useState<ReasoningLevel>(defaultReasoning[pass]);
  return { value: settledMeetingModel(chosen, groups), reasoning, setValue, setReasoning };
}

export function useMeetingAiPasses({ projectId, sessionId, sessionTitle, transcript }: MeetingPassesInput) {
  const settings = useAssistantSettings().data;
  const ollamaBaseUrl = settings?.ollamaBaseUrl ?? "";
  const listed = useOllamaModelNames(ollamaBaseUrl).data;
  const groups = useMemo(
    () => meetingModelGroups(settings ? enabledOllamaNames(settings, listed ?? []) : []),
    [settings, listed],
  );
  const pickers = {
    transcript: usePicker("transcript", groups),
    summary: usePicker("summary", groups),
    actions: usePicker("actions", groups),
  };
  const [running, setRunning] = useState<MeetingAiPass | null>(null);
  const [pendingAccepts, setPendingAccepts] = useState<ReadonlySet<string>>(new Set());
  const store = useTranscriptWriter(projectId, sessionId);
  const createTask = useCreateTask();

  const rawText = formatRawTranscript(transcript?.rawSegments ?? []);
  const refinedText = transcript?.refinedTranscript ?? "";
  const captured = (transcript?.rawSegments ?? []).some((segment) => segment.text.trim() !== "");
  const refined = transcript?.hasTranscriptProcessingCompleted === true || refinedText.trim() !== "";
  const summarized =
    transcript?.hasSummaryGenerated === true && hasSummarySections(transcript?.structuredSummarySections);
  const suggestions = useMemo(
    () => storedSuggestions(transcript?.generatedActionItems),
    [transcript?.generatedActionItems],
  );

  // The latest stored row, read by a pass when it finishes and by each review write in turn.
  const latest = useRef({ rawText, suggestions });
  latest.current = { rawText, suggestions };
  const reviewQueue = useRef<Promise<unknown>>(Promise.resolve());

  const apiKeys = (): ApiKeys => ({
    openai: settings?.apiKeys.openai ?? "",
    anthropic: settings?.apiKeys.anthropic ?? "",
    gemini: settings?.apiKeys.gemini ?? "",
    perplexity: settings?.apiKeys.perplexity ?? "",
  });

  const run = async (pass: MeetingAiPass, fallback: string, work: () => Promise<void>) => {
    setRunning(pass);
    try {
      await work();
    } catch (error) {
      console.error(`[MeetingNotes] The ${pass} pass failed`, error);
      window.alert(messageOf(error, fallback));
    } finally {
      setRunning(null);
    }
  };
  // A pass whose source transcript was replaced meanwhile stores nothing.
  const unchanged = (source: string) => {
    if (latest.current.rawText !== source) throw new Error(transcriptChanged);
  };

  const refine = () =>
    run("transcript", refinementFailed, async () => {
      const source = rawText;
      const text = await refineTranscript(
        {
          rawTranscript: source,
          modelValue: pickers.transcript.value,
          reasoning: pickers.transcript.reasoning,
          openAiKey: settings?.apiKeys.openai ?? "",
          ollamaBaseUrl,
        },
        {
          sendOllamaMessage: (baseUrl, model, messages) =>
            assistantChatService.sendOllamaMessage(baseUrl, model, messages),
          requestOpenAi: (apiKey, body, model) => requestProviderChat({ apiKey, body, model, provider: "openai" }),
        },
      );
      unchanged(source);
      await store({
        refinedTranscript: text,
        hasTranscriptProcessingCompleted: true,
        hasSummaryGenerated: false,
        hasActionsGenerated: false,
        generatedActionItems: [],
      });
    });

  const summarize = () => {
    const choice = meetingModelChoice(pickers.summary.value);
    if (!choice) return window.alert(summaryModelInvalid);
    return run("summary", summaryFailed, async () => {
      const source = rawText;
      const input = refinedText.trim() || rawText.trim();
      const reply = await assistantChatService.sendMessage({
        apiKeys: apiKeys(),
        baseUrl: ollamaBaseUrl,
        messages: summaryMessages(input),
        model: choice.model,
        provider: choice.provider,
        reasoningLevel: pickers.summary.reasoning,
        verbosityLevel: "medium",
      });
      const sections = readSummaryReply(replyAnswer(reply));
      unchanged(source);
      await store({
        structuredSummarySections: { ...sections },
        hasSummaryGenerated: true,
        hasActionsGenerated: false,
        generatedActionItems: [],
      });
      reportAction({
        action: "meeting_summary_generated",
        entityId: sessionId,
        projectId,
        occurredAt: new Date().toISOString(),
        metadata: {
          aiGenerated: true,
          normalizedContent: `${sessionId.toLowerCase()}|${JSON.stringify(sections).slice(0, 180)}`,
          title: sessionTitle || "Meeting summary",
        },
      });
    });
  };

  const generateActions = () => {
    const choice = meetingModelChoice(pickers.actions.value);
    if (!choice) return window.alert(actionsModelInvalid);
    const sections = transcript?.structuredSummarySections;
    if (!hasSummarySections(sections)) return window.alert(summaryFirst);
    return run("actions", actionsFailed, async () => {
      const source = rawText;
      const input = refinedText.trim() || rawText.trim();
      const reply = await assistantChatService.sendMessage({
        apiKeys: apiKeys(),
        baseUrl: ollamaBaseUrl,
        messages: actionsMessages(sections, input),
        model: choice.model,
        provider: choice.provider,
        reasoningLevel: pickers.actions.reasoning,
        verbosityLevel: "low",
      });
      const items = suggestionsOf(readActionsReply(replyAnswer(reply)));
      unchanged(source);
      await store({ generatedActionItems: [...items], hasActionsGenerated: true });
    });
  };

  // Review writes run one after another, each over the list the one before stored.
  const review = useCallback(
    (change: (items: readonly MeetingActionSuggestion[]) => MeetingActionSuggestion[]) => {
      const next = reviewQueue.current.then(async () => {
        const stored = await store({ generatedActionItems: change(latest.current.suggestions) });
        latest.current = { ...latest.current, suggestions: storedSuggestions(stored.generatedActionItems) };
      });
      reviewQueue.current = next.catch(() => undefined);
      return next.catch((error: unknown) => {
        console.error("[MeetingNotes] Could not store the review of a suggestion", error);
        window.alert(messageOf(error, "Could not save the suggestion."));
      });
    },
    [store],
  );

  const accept = async (suggestion: MeetingActionSuggestion) => {
    if (pendingAccepts.has(suggestion.id) || suggestion.status === "accepted") return;
    setPendingAccepts((current) => new Set([...current, suggestion.id]));
    try {
      const task = await createTask.mutateAsync(suggestionWorkItem(suggestion, { projectId, sessionId, sessionTitle }));
      await review((items) => acceptSuggestion(items, suggestion.id, task.id));
    } catch (error) {
      window.alert(messageOf(error, `Could not add the ${suggestion.kind}.`));
    } finally {
      setPendingAccepts((current) => new Set([...current].filter((id) => id !== suggestion.id)));
    }
  };

  return {
    // The keys and the Ollama address have loaded; until then no pass can start.
    ready: settings !== undefined,
    groups,
    pickers,
    running,
    rawText,
    refinedText,
    captured,
    refined,
    summarized,
    suggestions,
    summaryGenerated: transcript?.hasSummaryGenerated === true,
    actionsGenerated: transcript?.hasActionsGenerated === true,
    sections: transcript?.structuredSummarySections,
    refine,
    summarize,
    generateActions,
    accept,
    accepting: (id: string) => pendingAccepts.has(id),
    discard: (id: string) => review((items) => discardSuggestion(items, id)),
    saveEdit: (id: string, draft: string) => review((items) => saveSuggestionEdit(items, id, draft)),
  };
}

export type MeetingAiPasses = ReturnType<typeof useMeetingAiPasses>;
