// One message of a thread: the user's text and files, or the assistant's
// answer with its reasoning folded away, the follow-up chips, and the footer
// that says whether web results were used, whether it was stopped and which
// project sources it drew on.
import { useState } from "react";
import { splitReasoning, type AssistantMessage } from "../../ai";
import { Button, cx } from "../../components";
import type { ContextTrace } from "../services/context/context-types";

function TraceDetails({ trace }: { trace: ContextTrace }) {
  const [open, setOpen] = useState(false);
  return (
    <div className="mt-1">
      <button type="button" className="text-xs text-fg-muted underline-offset-2 hover:underline" onClick={() => setOpen(!open)} aria-expanded={open}>
        Context Sources
      </button>
      <span className="ml-2 text-xs text-fg-muted">{trace.summary}</span>
      {open && (
        <ol className="mt-1 space-y-1 text-xs text-fg-muted" aria-label="Context Sources">
          {trace.details.map((detail) => (
            <li key={detail.index}>
              <span className="font-medium text-fg">[{detail.index}] {detail.title}{detail.subtitle ? ` (${detail.subtitle})` : ""}</span> {detail.excerpt}
            </li>
          ))}
        </ol>
      )}
    </div>
  );
}

export interface AssistantMessageViewProps {
  message: AssistantMessage;
  streaming?: boolean;
  onFollowUp?: (prompt: string) => void;
}

export function AssistantMessageView({ message, streaming = false, onFollowUp }: AssistantMessageViewProps) {
  const mine = message.role === "user";
  const { answerText, reasoningText } = mine ? { answerText: message.content, reasoningText: "" } : splitReasoning(message.content);
  const trace = message.contextTrace as ContextTrace | undefined;
  return (
    <article
      data-message-role={message.role}
      data-streaming={streaming ? "true" : undefined}
      className={cx("max-w-3xl rounded-lg px-4 py-3 text-sm", mine ? "ml-auto bg-accent/10" : "mr-auto border border-line bg-surface")}
    >
      {reasoningText && (
        <details className="mb-2 text-xs text-fg-muted">
          <summary>Reasoning</summary>
          <p className="whitespace-pre-wrap">{reasoningText}</p>
        </details>
      )}
      {(message.attachments ?? []).length > 0 && (
        <p className="mb-1 text-xs text-fg-muted">{(message.attachments ?? []).map((attachment) => attachment.name).join(", ")}</p>
      )}
      <p className="whitespace-pre-wrap" data-message-text>{answerText || (streaming ? "…" : "")}</p>
      {!mine && !streaming && (
        <footer className="mt-2 flex flex-wrap items-center gap-2 text-xs text-fg-muted">
          {message.usedWebSearch && <span>Used web search</span>}
          {message.interrupted && <span className="rounded bg-surface-muted px-1.5 py-0.5 font-medium">Stopped</span>}
          {message.followUpPromptsPending && <span>Suggesting follow-ups…</span>}
        </footer>
      )}
      {!mine && !streaming && trace && <TraceDetails trace={trace} />}
      {!mine && !streaming && (message.followUpPrompts ?? []).length > 0 && (
        <div className="mt-2 flex flex-wrap gap-2" aria-label="Follow-up prompts">
          {(message.followUpPrompts ?? []).map((prompt) => (
            <Button key={prompt} variant="secondary" className="h-auto py-1 text-xs" onClick={() => onFollowUp?.(prompt)}>
              {prompt}
            </Button>
          ))}
        </div>
      )}
    </article>
  );
}
