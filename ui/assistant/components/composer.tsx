// The composer: the draft with its attached files, the web search toggle and
// Send, or Stop while a reply is produced. Enter sends; Shift+Enter starts a
// new line.
import { Library, Paperclip } from "lucide-react";
import { useLayoutEffect, useRef } from "react";
import { Button, TextArea } from "../../components";
import { ZevraWebSearchButton } from "../../workspace/auth/zevra-web-search-button";
import { fileTextAccept } from "../../workspace/file-text-extraction";
import type { useComposerAttachments } from "../hooks/use-composer-attachments";
import { parseFailuresText } from "../hooks/use-composer-attachments";
import { useAssistantStore } from "../stores/assistant-store";
import { ComposerAttachments } from "./composer-attachments";

export interface ComposerProps {
  canSend: boolean;
  replying: boolean;
  webSearch: boolean;
  onWebSearchChange: (on: boolean) => void;
  signedIn: boolean;
  ownSearchKey: boolean;
  onSend: (text: string) => void;
  onStop: () => void;
  files: ReturnType<typeof useComposerAttachments>;
  // Opens the knowledge-base picker; absent without an attached project.
  onPickKnowledge?: () => void;
}

// The draft grows with its text up to this height; dragging makes it taller.
const grownHeight = 140;
const draggedHeight = 360;

export function Composer({
  canSend,
  replying,
  webSearch,
  onWebSearchChange,
  signedIn,
  ownSearchKey,
  onSend,
  onStop,
  files,
  onPickKnowledge,
}: ComposerProps) {
  const draft = useAssistantStore((state) => state.draft);
  const attachments = useAssistantStore((state) => state.draftAttachments);
  const setDraft = useAssistantStore((state) => state.setDraft);
  const picker = useRef<HTMLInputElement>(null);
  const box = useRef<HTMLTextAreaElement>(null);
  const dragged = useRef(false);
  useLayoutEffect(() => {
    const area = box.current;
    if (!area || dragged.current) return;
    area.style.height = "auto";
    area.style.height = `${Math.min(area.scrollHeight, grownHeight)}px`;
  }, [draft]);
  const hasFiles = attachments.length > 0;
  return (
    <div className="space-y-2">
      <ComposerAttachments attachments={attachments} parseStates={files.parseStates} onRemove={files.remove} />
      {files.failures > 0 && (
        <p role="alert" className="text-xs text-red-600">
          {parseFailuresText(files.failures)}
        </p>
      )}
      <form
        className="flex items-end gap-2"
        onSubmit={(event) => {
          event.preventDefault();
          if (!files.parsing && files.failures === 0) onSend(draft);
        }}
      >
        <input
          ref={picker}
          type="file"
          multiple
          accept={fileTextAccept()}
          className="hidden"
          aria-label="Files to attach"
          onChange={(event) => {
            files.addFiles([...(event.target.files ?? [])]);
            event.target.value = "";
          }}
        />
        <Button
          variant="secondary"
          aria-label="Attach files"
          title="Attach files"
          className="px-2"
          onClick={() => picker.current?.click()}
        >
          <Paperclip aria-hidden="true" className="h-4 w-4" />
        </Button>
        {onPickKnowledge && (
          <Button
            variant="secondary"
            aria-label="Add from knowledge base"
            title="Add from knowledge base"
            className="px-2"
            onClick={onPickKnowledge}
          >
            <Library aria-hidden="true" className="h-4 w-4" />
          </Button>
        )}
        <TextArea
          ref={box}
          aria-label="Message"
          placeholder="Reply..."
          rows={2}
          className="flex-1 resize-y"
          style={{ maxHeight: draggedHeight }}
          onMouseUp={() => {
            // A height the user dragged to stays; typing no longer resizes it.
            if (box.current && box.current.offsetHeight > grownHeight) dragged.current = true;
          }}
          value={draft}
          onChange={(event) => setDraft(event.target.value)}
          onPaste={(event) => {
            const pictures = [...event.clipboardData.files].filter((file) => /^image\/(png|jpeg)$/.test(file.type));
            if (pictures.length === 0) return;
            event.preventDefault();
            files.addFiles(pictures);
          }}
          onKeyDown={(event) => {
            if (event.key === "Enter" && !event.shiftKey) {
              event.preventDefault();
              if (!files.parsing && files.failures === 0) onSend(draft);
            }
          }}
        />
        <div className="pb-1">
          <ZevraWebSearchButton
            enabled={webSearch}
            onToggle={() => onWebSearchChange(!webSearch)}
            signedIn={signedIn}
            ownSearchKey={ownSearchKey}
          />
        </div>
        {replying ? (
          <Button variant="secondary" onClick={onStop}>
            Stop
          </Button>
        ) : (
          <Button
            type="submit"
            disabled={!canSend || files.parsing || files.failures > 0 || (draft.trim() === "" && !hasFiles)}
          >
            Send
          </Button>
        )}
      </form>
    </div>
  );
}
