// The composer: the draft, the web search switch and Send, or Stop while a
// reply is produced. Enter sends; Shift+Enter starts a new line.
import { Button, TextArea } from "../../components";
import { useAssistantStore } from "../stores/assistant-store";

export interface ComposerProps {
  canSend: boolean;
  replying: boolean;
  webSearch: boolean;
  onWebSearchChange: (on: boolean) => void;
  onSend: (text: string) => void;
  onStop: () => void;
}

export function Composer({ canSend, replying, webSearch, onWebSearchChange, onSend, onStop }: ComposerProps) {
  const draft = useAssistantStore((state) => state.draft);
  const hasFiles = useAssistantStore((state) => state.draftAttachments.length > 0);
  const setDraft = useAssistantStore((state) => state.setDraft);
  return (
    <form
      className="flex items-end gap-2"
      onSubmit={(event) => {
        event.preventDefault();
        onSend(draft);
      }}
    >
      <TextArea
        aria-label="Message"
        placeholder="Reply..."
        rows={2}
        className="max-h-36 flex-1"
        value={draft}
        onChange={(event) => setDraft(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === "Enter" && !event.shiftKey) {
            event.preventDefault();
            onSend(draft);
          }
        }}
      />
      <label className="flex items-center gap-1 pb-2 text-xs text-fg-muted">
        <input type="checkbox" checked={webSearch} onChange={(event) => onWebSearchChange(event.target.checked)} />
        Web search
      </label>
      {replying
        ? <Button variant="secondary" onClick={onStop}>Stop</Button>
        : <Button type="submit" disabled={!canSend || (draft.trim() === "" && !hasFiles)}>Send</Button>}
    </form>
  );
}
