// A note open for editing: its title, the Markdown editor in the chosen mode,
// Save (also Ctrl+S / Cmd+S) and autosave (see useNoteSaving). Whenever the
// stored record changes, the mode goes back to "Split".
import { Suspense, lazy, useEffect, useState, type ReactNode } from "react";
import { Button } from "../../components";
import type { Note } from "../../data";
import { useNoteSaving } from "../hooks/use-note-saving";
import { readAutosavePreference, writeAutosavePreference } from "../stores/autosave-preference";
import type { MarkdownViewMode } from "./markdown-editor";

const MarkdownEditor = lazy(() => import("./markdown-editor"));

export function NoteEditorPanel({
  note,
  onDelete,
  actions,
}: {
  note: Note;
  onDelete?: () => void;
  actions?: ReactNode;
}) {
  const [mode, setMode] = useState<MarkdownViewMode>("split");
  const [autosave, setAutosave] = useState(readAutosavePreference);
  const { text, setText, dirty, saving, save } = useNoteSaving(note, autosave);
  const { title, content } = text;

  useEffect(() => setMode("split"), [note.id, note.updatedAt]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "s") {
        event.preventDefault();
        void save();
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [save]);

  const status = saving ? "Saving…" : dirty ? "Unsaved" : "Saved";
  return (
    <div className="flex h-full min-h-0 flex-col gap-3">
      <div className="flex flex-wrap items-center gap-3">
        <input
          aria-label="Note title"
          className="min-w-0 flex-1 rounded-md border border-line bg-surface px-3 py-2 text-lg font-semibold text-fg outline-none focus:border-accent"
          placeholder="Untitled note"
          value={title}
          onChange={(event) => setText({ title: event.target.value })}
        />
        <div role="tablist" aria-label="Editor mode" className="flex rounded-md border border-line p-0.5">
          {(["editor", "split", "preview"] as const).map((value) => (
            <button
              key={value}
              type="button"
              role="tab"
              aria-selected={mode === value}
              className={`rounded px-3 py-1 text-xs ${mode === value ? "bg-accent text-white" : "text-fg-muted hover:bg-surface-muted"}`}
              onClick={() => setMode(value)}
            >
              {value === "editor" ? "Editor" : value === "split" ? "Split" : "Preview"}
            </button>
          ))}
        </div>
        <label className="flex items-center gap-1 text-xs text-fg-muted">
          <input
            type="checkbox"
            checked={autosave}
            onChange={(event) => {
              setAutosave(event.target.checked);
              writeAutosavePreference(event.target.checked);
            }}
          />
          Autosave
        </label>
        <span className="text-xs text-fg-muted" role="status" aria-label="Save status">
          {status}
        </span>
        <Button title="Save (⌘S / Ctrl+S)" onClick={() => void save()} disabled={!dirty || saving}>
          Save
        </Button>
        {actions}
        {onDelete && (
          <Button variant="secondary" onClick={onDelete}>
            Remove file
          </Button>
        )}
      </div>
      <Suspense fallback={<p className="text-sm text-fg-muted">Loading editor...</p>}>
        <MarkdownEditor
          className="min-h-[420px] flex-1"
          value={content}
          onChange={(value) => setText({ content: value })}
          viewMode={mode}
          historyResetKey={note.id}
        />
      </Suspense>
    </div>
  );
}
