// "Find Sources": the chosen model suggests feeds that suit the project from
// its description and the selected context, a news aggregator search feed for
// the project's name comes first, and every suggestion is fetched once through
// the core (which checks each address it connects to) before it can be added.
import { useRef, useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { invokeChecked, z } from "../../bridge";
import { Button, Modal, cx } from "../../components";
import { createId, type Project } from "../../data";
import { sameFeedUrl, type NewsFeedSource } from "../../workspace/insights/news-feed-metadata";
import { fetchNewsFeedSource } from "../../workspace/insights/news-feed-service";
import { useWizardContext, useWizardModel } from "./use-wizard-context";
import { requestWizardReply } from "./wizard-chat";
import { ModelChoice, SelectionList } from "./wizard-parts";
import {
  feedSchema,
  feedSystemPrompt,
  feedUserPrompt,
  googleNewsSuggestion,
  parseFeedSuggestions,
  withSearchFeedFirst,
  type FeedSuggestion,
  type ReasoningChoice,
} from "./wizard-prompts";

type Step = "context" | "model" | "review";
const steps: Step[] = ["context", "model", "review"];
const stepTitles: Record<Step, string> = { context: "Context", model: "Model", review: "Review" };
const stateChips = { valid: "Validated", duplicate: "Already added", invalid: "Unavailable" } as const;

const suggestionId = () => createId("feed-suggestion");

export async function validateSuggestions(
  suggestions: readonly FeedSuggestion[],
  sources: readonly NewsFeedSource[],
  fetchSource: typeof fetchNewsFeedSource = fetchNewsFeedSource,
): Promise<FeedSuggestion[]> {
  return Promise.all(
    suggestions.map(async (suggestion): Promise<FeedSuggestion> => {
      if (sources.some((source) => sameFeedUrl(source.url, suggestion.url))) {
        return {
          ...suggestion,
          validationState: "duplicate",
          validationMessage: "This feed is already saved for the project.",
          articleCount: null,
          resolvedTitle: null,
        };
      }
      const result = await fetchSource({
        id: suggestion.id,
        url: suggestion.url,
        title: suggestion.title,
        addedAt: new Date().toISOString(),
      });
      return result.error
        ? {
            ...suggestion,
            validationState: "invalid",
            validationMessage: result.error,
            articleCount: null,
            resolvedTitle: null,
          }
        : {
            ...suggestion,
            validationState: "valid",
            validationMessage: null,
            articleCount: result.articleCount,
            resolvedTitle: result.sourceTitle,
          };
    }),
  );
}

interface FeedWizardProps {
  open: boolean;
  project: Project;
  sources: readonly NewsFeedSource[];
  onClose: () => void;
  onAdd: (feeds: Array<{ title: string; url: string }>) => Promise<void>;
}

// The form is born with each opening, so every opening starts from the first
// step with every source selected.
export function FeedWizard({ open, ...props }: FeedWizardProps) {
  return open ? <FeedWizardForm {...props} /> : null;
}

function FeedWizardForm({ project, sources, onClose, onAdd }: Omit<FeedWizardProps, "open">) {
  const context = useWizardContext(project);
  const model = useWizardModel("medium");
  const searchBase = useQuery({
    queryKey: ["news-aggregator-search-url"],
    queryFn: () => invokeChecked("get_news_aggregator_search_url", {}, z.string()),
    staleTime: Infinity,
  });
  const [step, setStep] = useState<Step>("context");
  const [addedContext, setAddedContext] = useState("");
  const [suggestions, setSuggestions] = useState<FeedSuggestion[]>([]);
  const [chosen, setChosen] = useState<Set<string>>(new Set());
  const [searching, setSearching] = useState(false);
  const [adding, setAdding] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const request = useRef<AbortController | null>(null);

  const close = () => {
    request.current?.abort();
    request.current = null;
    onClose();
  };

  const search = async () => {
    if (!project) return setError("Project details are not available yet.");
    if (!model.modelValue) return setError("Choose a local or cloud model before searching.");
    const controller = new AbortController();
    request.current = controller;
    setSearching(true);
    setError(null);
    try {
      const base = searchBase.data ?? (await searchBase.refetch()).data;
      if (!base) throw new Error("The news search address could not be read.");
      const pick = <T extends { id: string }>(list: readonly T[], selected: Set<string>) =>
        list.filter((item) => selected.has(item.id));
      const answer = await requestWizardReply({
        settings: model.settings,
        modelValue: model.modelValue,
        systemPrompt: feedSystemPrompt(model.reasoningLevel as ReasoningChoice, base),
        userPrompt: feedUserPrompt({
          name: project.name,
          description: project.description ?? "",
          addedContext,
          existingFeeds: sources.map((source) => source.url),
          narratives: pick(context.narratives, context.narrativeSelection.selected),
          notes: pick(context.notes, context.noteSelection.selected),
          documents: pick(context.documents, context.documentSelection.selected),
        }),
        schema: feedSchema,
        ollamaOptions: { temperature: 0.2, num_predict: 2600 },
        reasoningLevel: model.reasoningLevel,
        verbosityLevel: "low",
        signal: controller.signal,
      });
      const parsed = parseFeedSuggestions(answer, suggestionId);
      const ordered = withSearchFeedFirst(parsed, googleNewsSuggestion(project.name, base, suggestionId));
      const validated = await validateSuggestions(ordered, sources);
      if (controller.signal.aborted) return;
      setSuggestions(validated);
      setChosen(new Set(validated.filter((entry) => entry.validationState === "valid").map((entry) => entry.id)));
      setStep("review");
    } catch (failure) {
      if (controller.signal.aborted) return;
      setError(failure instanceof Error && failure.message ? failure.message : "The source search failed.");
    } finally {
      if (request.current === controller) {
        request.current = null;
        setSearching(false);
      }
    }
  };

  const add = async () => {
    const selected = suggestions.filter((entry) => entry.validationState === "valid" && chosen.has(entry.id));
    if (selected.length === 0) return setError("Select at least one suggested feed to add.");
    setAdding(true);
    setError(null);
    try {
      await onAdd(selected.map((entry) => ({ title: entry.title, url: entry.url })));
      setAdding(false);
      close();
    } catch (failure) {
      setAdding(false);
      setError(
        failure instanceof Error && failure.message ? failure.message : "The suggested feeds could not be added.",
      );
    }
  };

  const index = steps.indexOf(step);
  const contextSummary = [
    `${context.narrativeSelection.selected.size} strategy narratives`,
    `${context.noteSelection.selected.size} knowledge notes`,
    `${context.documentSelection.selected.size} knowledge documents`,
  ].join(", ");

  return (
    <Modal title="Find Sources" open onClose={close} busy={adding} wide>
      <div className="flex flex-col gap-3">
        <ol className="flex gap-2 text-xs" aria-label="Steps">
          {steps.map((entry, position) => (
            <li
              key={entry}
              className={cx(
                "rounded-full border px-2 py-0.5",
                entry === step ? "border-accent bg-accent/10 font-semibold" : "border-line text-fg-muted",
              )}
            >
              {`Step ${position + 1} · ${stepTitles[entry]}`}
            </li>
          ))}
        </ol>
        {step === "context" && (
          <div className="flex flex-col gap-3">
            <div className="grid gap-3 md:grid-cols-3">
              <SelectionList title="Strategy narratives" selection={context.narrativeSelection} />
              <SelectionList title="Knowledge notes" selection={context.noteSelection} />
              <SelectionList title="Knowledge documents" selection={context.documentSelection} />
            </div>
            <label className="flex flex-col gap-1 text-sm">
              Added context
              <span className="text-xs text-fg-muted">
                Add any people, technologies, competitors, agencies, regions, or topics you want the search to
                emphasize.
              </span>
              <textarea
                className="min-h-20 rounded-md border border-line bg-surface px-3 py-2"
                value={addedContext}
                placeholder="Example: harbour authorities, tide sensors, EU port regulation"
                onChange={(event) => setAddedContext(event.target.value)}
              />
            </label>
          </div>
        )}
        {step === "model" && (
          <div className="flex flex-col gap-3">
            <ModelChoice
              model={model}
              emptyHint="Enable at least one cloud or local model in Settings to search for candidate feeds."
            />
            <section className="rounded-lg border border-line p-3 text-sm">
              <h4 className="font-semibold">Search summary</h4>
              <p className="text-fg-muted">{`The search uses the project's name and description, ${contextSummary}${addedContext.trim() ? ", and your added context" : ""}.`}</p>
            </section>
          </div>
        )}
        {step === "review" &&
          (suggestions.length === 0 ? (
            <p className="text-sm text-fg-muted">No suggestions are available yet. Go back and run the search.</p>
          ) : (
            <ul className="flex max-h-[50vh] flex-col gap-2 overflow-auto" aria-label="Suggested feeds">
              {suggestions.map((entry) => (
                <li
                  key={entry.id}
                  aria-label={entry.title}
                  className="flex items-start gap-3 rounded-lg border border-line p-3"
                >
                  <input
                    type="checkbox"
                    className="mt-1"
                    aria-label={`Add ${entry.title}`}
                    disabled={entry.validationState !== "valid"}
                    checked={chosen.has(entry.id)}
                    onChange={() =>
                      setChosen((current) => {
                        const next = new Set(current);
                        if (!next.delete(entry.id)) next.add(entry.id);
                        return next;
                      })
                    }
                  />
                  <div className="min-w-0 flex-1 text-sm">
                    <div className="flex flex-wrap items-center gap-2">
                      <span className="font-semibold">{entry.title}</span>
                      {entry.validationState && (
                        <span
                          className={cx(
                            "rounded-full px-2 text-xs",
                            entry.validationState === "valid"
                              ? "bg-emerald-500/15 text-emerald-700"
                              : entry.validationState === "duplicate"
                                ? "bg-amber-500/15 text-amber-700"
                                : "bg-red-600/10 text-red-600",
                          )}
                        >
                          {stateChips[entry.validationState]}
                        </span>
                      )}
                      <span className="text-xs text-fg-subtle">{entry.category}</span>
                    </div>
                    <p className="truncate text-xs text-fg-subtle">{entry.url}</p>
                    <p className="text-fg-muted">{entry.rationale}</p>
                    {entry.resolvedTitle && <p className="text-xs">{entry.resolvedTitle}</p>}
                    {entry.articleCount !== null && entry.articleCount !== undefined && (
                      <p className="text-xs">{`${entry.articleCount} ${entry.articleCount === 1 ? "article found" : "articles found"}`}</p>
                    )}
                    {entry.validationMessage && <p className="text-xs text-fg-muted">{entry.validationMessage}</p>}
                  </div>
                </li>
              ))}
            </ul>
          ))}
        {error && (
          <p role="alert" className="text-sm text-red-600">
            {error}
          </p>
        )}
        <div className="flex justify-end gap-2">
          {index === 0 ? (
            <Button variant="secondary" onClick={close}>
              Close
            </Button>
          ) : (
            <Button
              variant="secondary"
              onClick={() => {
                setError(null);
                setStep(steps[index - 1] ?? "context");
              }}
              disabled={adding}
            >
              Back
            </Button>
          )}
          {step === "context" && <Button onClick={() => setStep("model")}>Next</Button>}
          {step === "model" && (
            <Button onClick={() => void search()} disabled={searching}>
              {searching ? "Finding sources..." : "Find sources"}
            </Button>
          )}
          {step === "review" && (
            <Button onClick={() => void add()} disabled={adding}>
              {adding ? "Adding feeds..." : "Add selected feeds"}
            </Button>
          )}
        </div>
      </div>
    </Modal>
  );
}
