// The files waiting in the composer: each with its progress while it is read,
// its error when it could not be, and a button to take it out again.
import { X } from "lucide-react";
import type { AssistantAttachment } from "../../ai";
import { cx } from "../../components";
import type { AttachmentParseState } from "../hooks/use-composer-attachments";

export interface ComposerAttachmentsProps {
  attachments: readonly AssistantAttachment[];
  parseStates: Record<string, AttachmentParseState>;
  onRemove: (id: string) => void;
}

export function ComposerAttachments({ attachments, parseStates, onRemove }: ComposerAttachmentsProps) {
  if (attachments.length === 0) return null;
  return (
    <ul className="flex flex-wrap gap-2" aria-label="Composer attachments">
      {attachments.map((attachment) => {
        const state = parseStates[attachment.id];
        return (
          <li
            key={attachment.id}
            data-parse-status={state?.status ?? "ready"}
            className={cx(
              "flex max-w-xs items-center gap-2 rounded-md border px-2 py-1 text-xs",
              state?.status === "error" ? "border-red-500/60" : "border-line",
            )}
          >
            {attachment.kind === "image" && attachment.dataUrl?.startsWith("data:image/") && (
              <img src={attachment.dataUrl} alt="" className="h-8 w-8 rounded object-cover" />
            )}
            <span className="min-w-0">
              <span className="block truncate font-medium">{attachment.name}</span>
              {state?.status === "parsing" && (
                <span
                  className="block h-1 w-24 overflow-hidden rounded bg-surface-muted"
                  role="progressbar"
                  aria-valuenow={state.progress}
                  aria-label={`Reading ${attachment.name}`}
                >
                  <span className="block h-full bg-accent transition-all" style={{ width: `${state.progress}%` }} />
                </span>
              )}
              {state?.status === "error" && <span className="block text-red-600">{state.errorMessage}</span>}
            </span>
            <button
              type="button"
              aria-label={`Remove ${attachment.name}`}
              className="text-fg-muted hover:text-fg"
              onClick={() => onRemove(attachment.id)}
            >
              <X aria-hidden="true" className="h-3.5 w-3.5" />
            </button>
          </li>
        );
      })}
    </ul>
  );
}
