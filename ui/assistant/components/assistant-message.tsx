// One message of a thread: the user's text and files, or the assistant's
// answer as structured blocks with its reasoning folded away, its sources, the
// follow-up chips and the footer with usage and the project sources it drew on.
import { Check } from "lucide-react";
import { useEffect, useMemo, useState } from "react";
import { splitReasoning, type AssistantMessage } from "../../ai";
import { Button, Modal, cx } from "../../components";
import { getStructuredAnswer, structureAnswer, type StructuredAnswer } from "../services/answer/structure-answer";
import { useAssistantStore } from "../stores/assistant-store";
import { AnswerBlockList, openAnswerLink } from "./answer-block-list";
import { ReplyFooter, messageTime } from "./message-footer";
import { WaitingStatus } from "./waiting-status";

const noCitations: readonly string[] = [];

function SourcesList({ citations }: { citations: readonly string[] }) {
  const [open, setOpen] = useState(false);
  const links = (
    <ol className="list-decimal space-y-0.5 pl-5">
      {citations.map((url, at) => (
        <li key={at}>
          <a
            href={url}
            className="break-all text-accent underline"
            onClick={(event) => {
              event.preventDefault();
              openAnswerLink(url);
            }}
          >
            {url}
          </a>
        </li>
      ))}
    </ol>
  );
  return (
    <div className="mt-3 text-xs" aria-label="Sources">
      <div className="mb-1 flex items-center gap-2">
        <span className="font-semibold uppercase tracking-wider text-fg-muted">Sources</span>
        <button type="button" className="text-accent underline-offset-2 hover:underline" onClick={() => setOpen(true)}>
          View sources
        </button>
      </div>
      {links}
      <Modal title="Sources" open={open} onClose={() => setOpen(false)}>
        <p className="mb-2 text-sm font-medium">Reference Links</p>
        <div className="text-sm">{links}</div>
      </Modal>
    </div>
  );
}

function CopyButton({ text }: { text: string }) {
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), 1600);
    return () => clearTimeout(timer);
  }, [copied]);
  return (
    <button
      type="button"
      aria-label="Copy message"
      title="Copy message"
      className="text-xs text-fg-muted hover:text-fg"
      onClick={() =>
        void navigator.clipboard?.writeText(text).then(
          () => setCopied(true),
          () => undefined,
        )
      }
    >
      {copied ? (
        <span className="flex items-center gap-1">
          <Check aria-hidden="true" className="h-3.5 w-3.5" />
          Copied
        </span>
      ) : (
        "Copy"
      )}
    </button>
  );
}

function FollowUps({ message, onFollowUp }: { message: AssistantMessage; onFollowUp?: (prompt: string) => void }) {
  const setDraft = useAssistantStore((state) => state.setDraft);
  if (message.followUpPromptsPending) {
    return (
      <div className="mt-3 space-y-1.5" aria-label="Suggesting follow-ups">
        {[0, 1, 2].map((row) => (
          <div key={row} className="h-6 w-2/3 animate-pulse rounded bg-surface-muted" />
        ))}
      </div>
    );
  }
  const prompts = message.followUpPrompts ?? [];
  if (prompts.length === 0) return null;
  return (
    <div className="mt-3 flex flex-col items-start gap-1.5" aria-label="Follow-up prompts">
      {prompts.map((prompt) => (
        <div key={prompt} className="flex items-center gap-1">
          <Button
            variant="secondary"
            data-follow-up
            className="h-auto py-1 text-left text-xs"
            onClick={() => onFollowUp?.(prompt)}
            disabled={!onFollowUp}
          >
            {prompt}
          </Button>
          <button
            type="button"
            className="px-1 text-xs text-fg-muted hover:text-fg"
            aria-label={`Edit: ${prompt}`}
            onClick={() => setDraft(prompt)}
          >
            Edit
          </button>
        </div>
      ))}
    </div>
  );
}

// While a reply streams it is re-structured at most every 40 ms.
function useThrottled<T>(value: T, ms: number): T {
  const [shown, setShown] = useState(value);
  useEffect(() => {
    const timer = setTimeout(() => setShown(value), ms);
    return () => clearTimeout(timer);
  }, [value, ms]);
  return shown;
}

function StreamingAnswer({ message }: { message: AssistantMessage }) {
  const content = useThrottled(message.content, 40);
  const structured = useMemo(() => structureAnswer(content), [content]);
  const answerText = useMemo(() => splitReasoning(content).answerText.trim(), [content]);
  if (!answerText) return <WaitingStatus />;
  const special = structured.answerBlocks.some((block) => block.type !== "markdown");
  const blocks = special ? structured.answerBlocks : [{ type: "markdown" as const, markdown: answerText }];
  return (
    <div data-answer-text>
      <AnswerBlockList
        blocks={blocks}
        citations={message.citations ?? noCitations}
        injectStreamingCursorIntoLastBlock
      />
    </div>
  );
}

function FinishedAnswer({
  message,
  structured,
  onFollowUp,
}: {
  message: AssistantMessage;
  structured: StructuredAnswer;
  onFollowUp?: (prompt: string) => void;
}) {
  const citations = message.citations ?? noCitations;
  return (
    <>
      {structured.reasoningBlocks && (
        <details className="mb-3 rounded-md border border-line px-3 py-2" data-testid="reasoning">
          <summary className="cursor-pointer text-xs font-medium text-fg-muted">Reasoning</summary>
          <div className="mt-2 text-fg-muted">
            <AnswerBlockList blocks={structured.reasoningBlocks} density="compact" />
          </div>
        </details>
      )}
      <div data-answer-text>
        <AnswerBlockList blocks={structured.answerBlocks} citations={citations} />
      </div>
      {citations.length > 0 && <SourcesList citations={citations} />}
      <FollowUps message={message} onFollowUp={onFollowUp} />
      <ReplyFooter message={message} />
    </>
  );
}

export interface AssistantMessageViewProps {
  message: AssistantMessage;
  streaming?: boolean;
  onFollowUp?: (prompt: string) => void;
}

export function AssistantMessageView({ message, streaming = false, onFollowUp }: AssistantMessageViewProps) {
  const mine = message.role === "user";
  const structured = useMemo(() => (streaming ? null : getStructuredAnswer(message)), [message, streaming]);
  const copyText = mine ? message.content : splitReasoning(message.content).answerText.trim();
  return (
    <article
      data-message-id={message.id}
      data-message-role={message.role}
      data-streaming={streaming ? "true" : undefined}
      className={cx(
        "group relative max-w-3xl rounded-lg px-4 py-3 text-sm",
        mine ? "ml-auto bg-accent/10" : "mr-auto w-full border border-line bg-surface",
      )}
    >
      {!streaming && (
        <div className="absolute right-2 top-1.5">
          <CopyButton text={copyText} />
        </div>
      )}
      {mine && (
        <>
          {(message.attachments ?? []).length > 0 && (
            <ul className="mb-1 flex flex-wrap gap-1 text-xs text-fg-muted" aria-label="Attached files">
              {(message.attachments ?? []).map((attachment) => (
                <li key={attachment.id} className="rounded border border-line px-1.5 py-0.5">
                  {attachment.kind === "image" && attachment.dataUrl?.startsWith("data:image/") ? (
                    <img src={attachment.dataUrl} alt={attachment.name} className="h-12 w-12 rounded object-cover" />
                  ) : (
                    <span>{`Attached file · ${attachment.name}`}</span>
                  )}
                </li>
              ))}
            </ul>
          )}
          <p className="whitespace-pre-wrap pr-10" data-message-text>
            {message.content}
          </p>
          <p className="mt-1 flex gap-2 text-xs text-fg-muted">
            <time dateTime={message.createdAt}>{messageTime(message.createdAt)}</time>
            {message.requestedWebSearch && <span className="rounded bg-surface-muted px-1.5">Web search</span>}
          </p>
        </>
      )}
      {!mine && (
        <div data-message-text className="pr-10">
          {streaming || !structured ? (
            <StreamingAnswer message={message} />
          ) : (
            <FinishedAnswer message={message} structured={structured} onFollowUp={onFollowUp} />
          )}
        </div>
      )}
    </article>
  );
}
