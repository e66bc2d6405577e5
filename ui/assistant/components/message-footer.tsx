// What a reply's footer tells: when it was written, whether web results were
// used, whether it was stopped, which model wrote it, its token usage against
// the context window, and which project sources it drew on.
import { Globe } from "lucide-react";
import { useState } from "react";
import { formatModelName, type AssistantMessage } from "../../ai";
import { Modal } from "../../components";
import type { ContextTrace } from "../services/context/context-types";

const timeFormat = new Intl.DateTimeFormat(undefined, {
  month: "short",
  day: "numeric",
  hour: "numeric",
  minute: "2-digit",
  second: "2-digit",
});

export function messageTime(iso: string): string {
  const at = new Date(iso);
  return Number.isNaN(at.getTime()) ? "" : timeFormat.format(at);
}

export function contextWindowText(message: AssistantMessage): string | null {
  const window = message.contextWindowSize;
  const { inputTokens, outputTokens } = message.tokenUsage ?? {};
  if (!window || (inputTokens === undefined && outputTokens === undefined)) return null;
  const used = (inputTokens ?? 0) + (outputTokens ?? 0);
  return `Context Window: ${used}/${window} tokens (${((used / window) * 100).toFixed(2)}% full)`;
}

export function traceButtonText(trace: ContextTrace): string {
  const count = trace.details.length;
  if (count === 0) return "No project sources used in this reply.";
  return `${count} source${count === 1 ? "" : "s"} used in this reply.`;
}

function TokenPanel({ message }: { message: AssistantMessage }) {
  const usage = message.tokenUsage ?? {};
  const window = contextWindowText(message);
  return (
    <span className="flex flex-wrap gap-x-3" data-testid="token-usage">
      <span>Input tokens: {usage.inputTokens ?? "Unavailable"}</span>
      <span>Output tokens: {usage.outputTokens ?? "Unavailable"}</span>
      {window && <span>{window}</span>}
    </span>
  );
}

function TraceButton({ trace }: { trace: ContextTrace }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button
        type="button"
        className="underline-offset-2 hover:underline"
        title={`${trace.intent} via ${trace.classifier}; ${trace.tokenEstimate} est. prompt tokens`}
        onClick={() => setOpen(true)}
      >
        {traceButtonText(trace)}
      </button>
      <Modal title="Context Sources" open={open} onClose={() => setOpen(false)}>
        {trace.details.length === 0 ? (
          <div className="text-sm">
            <p className="font-medium">No project sources used</p>
            <p className="text-fg-muted">
              Attach a project and turn its sources on to ground replies in its plans, knowledge, artifacts and
              insights.
            </p>
          </div>
        ) : (
          <ol className="space-y-2 text-sm">
            {trace.details.map((detail) => (
              <li key={detail.index}>
                <p className="font-medium">
                  [{detail.index}] {detail.source} · {detail.title}
                  {detail.subtitle ? ` (${detail.subtitle})` : ""}
                </p>
                <p className="text-fg-muted">{detail.excerpt}</p>
              </li>
            ))}
          </ol>
        )}
      </Modal>
    </>
  );
}

export function ReplyFooter({ message }: { message: AssistantMessage }) {
  const trace = message.contextTrace as ContextTrace | undefined;
  return (
    <footer className="mt-3 space-y-1 border-t border-line pt-2 text-xs text-fg-muted">
      <div className="flex flex-wrap items-center gap-x-3 gap-y-1">
        <time dateTime={message.createdAt}>{messageTime(message.createdAt)}</time>
        {message.usedWebSearch && (
          <span className="flex items-center gap-1" title="Used web search">
            <Globe aria-hidden="true" className="h-3.5 w-3.5" />
            <span>Used web search</span>
          </span>
        )}
        {message.interrupted && <span className="rounded bg-surface-muted px-1.5 py-0.5 font-medium">Stopped</span>}
        {message.modelId && <span>{formatModelName(message.modelId)}</span>}
        {trace && <TraceButton trace={trace} />}
      </div>
      {message.modelId && <TokenPanel message={message} />}
    </footer>
  );
}
