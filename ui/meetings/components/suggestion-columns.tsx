// The "Tasks" and "Risks" columns of a meeting's suggestions. In review each
// suggestion can be accepted (it becomes a project task or risk), edited or
// discarded; read-only they list the texts. Suggestions are drawn as text only.
import { Check, Pencil, X } from "lucide-react";
import { useState } from "react";
import { Button, TextArea, cx } from "../../components";
import {
  emptyColumnText,
  itemCount,
  type MeetingActionSuggestion,
  type SuggestionKind,
} from "../services/meeting-actions";

const columns: readonly { kind: SuggestionKind; title: string }[] = [
  { kind: "task", title: "Tasks" },
  { kind: "risk", title: "Risks" },
];

export interface SuggestionReview {
  accept: (suggestion: MeetingActionSuggestion) => void;
  accepting: (id: string) => boolean;
  discard: (id: string) => void;
  saveEdit: (id: string, draft: string) => void;
}

function SuggestionItem({ item, review }: { item: MeetingActionSuggestion; review: SuggestionReview }) {
  const [draft, setDraft] = useState<string | null>(null);
  const accepted = item.status === "accepted";
  const adding = review.accepting(item.id);
  if (draft !== null) {
    return (
      <li aria-label={item.text} className="flex flex-col gap-2 rounded-md border border-accent p-3">
        <TextArea
          rows={3}
          value={draft}
          aria-label={`Edit ${item.kind}`}
          className="min-h-0"
          onChange={(event) => setDraft(event.target.value)}
        />
        <div className="flex justify-end gap-2">
          <Button variant="secondary" onClick={() => setDraft(null)}>
            Cancel
          </Button>
          <Button
            onClick={() => {
              review.saveEdit(item.id, draft);
              setDraft(null);
            }}
          >
            Save
          </Button>
        </div>
      </li>
    );
  }
  return (
    <li aria-label={item.text} className="flex flex-col gap-2 rounded-md border border-line p-3">
      <div className="flex items-start justify-between gap-2">
        <p className="whitespace-pre-wrap text-sm">{item.text}</p>
        <span
          className={cx(
            "shrink-0 rounded-full px-2 py-0.5 text-xs",
            accepted ? "bg-accent text-white" : "bg-surface-muted text-fg-muted",
          )}
        >
          {accepted ? "Accepted" : "Draft"}
        </span>
      </div>
      <div className="flex flex-wrap gap-2">
        <Button
          variant={accepted ? "secondary" : "primary"}
          disabled={accepted || adding}
          onClick={() => review.accept(item)}
        >
          <Check size={14} />
          {accepted ? "Accepted" : adding ? "Adding..." : "Accept"}
        </Button>
        {!accepted && (
          <>
            <Button variant="secondary" disabled={adding} onClick={() => setDraft(item.draftText || item.text)}>
              <Pencil size={14} />
              Edit
            </Button>
            <Button variant="ghost" disabled={adding} onClick={() => review.discard(item.id)}>
              <X size={14} />
              Discard
            </Button>
          </>
        )}
      </div>
      {accepted && (
        <p className="text-xs text-fg-muted">
          {item.kind === "risk" ? "Added to the project's risks." : "Added to the project's tasks."}
        </p>
      )}
    </li>
  );
}

export function SuggestionColumns({
  suggestions,
  generated,
  review,
}: {
  suggestions: readonly MeetingActionSuggestion[];
  generated: boolean;
  review?: SuggestionReview;
}) {
  return (
    <div className="grid gap-3 md:grid-cols-2">
      {columns.map(({ kind, title }) => {
        const shown = suggestions.filter((item) => item.kind === kind && item.status !== "discarded");
        const empty = review
          ? emptyColumnText(kind, suggestions, generated)
          : shown.length === 0
            ? `No ${kind} items have been generated yet.`
            : null;
        return (
          <section key={kind} aria-label={title} className="flex flex-col gap-2 rounded-lg border border-line p-3">
            <div className="flex items-center justify-between">
              <h3 className="text-sm font-semibold">{title}</h3>
              <span className="text-xs text-fg-muted" data-testid={`${kind}-count`}>
                {itemCount(shown.length)}
              </span>
            </div>
            {empty !== null ? (
              <p className="text-sm text-fg-muted">{empty}</p>
            ) : (
              <ul className="flex flex-col gap-2">
                {shown.map((item) =>
                  review ? (
                    <SuggestionItem key={item.id} item={item} review={review} />
                  ) : (
                    <li key={item.id} className="whitespace-pre-wrap rounded-md border border-line p-3 text-sm">
                      {item.text}
                    </li>
                  ),
                )}
              </ul>
            )}
          </section>
        );
      })}
    </div>
  );
}
