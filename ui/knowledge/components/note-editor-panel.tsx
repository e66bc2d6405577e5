// A note open for editing: its title, the Markdown editor in the chosen mode,
// Save (also Ctrl+S / Cmd+S) and autosave 1.4 s after the last change. A save
// never starts while another runs; autosave waits for it. Whenever the stored
// record changes, title and content are reset to it and the mode to "Split".
import { Suspense, lazy, useCallback, useEffect, useRef, useState, type ReactNode } from "react";
import { Button, errorMessageOf, showToast } from "../../components";
import type { Note } from "../../data";
import { useUpdateKnowledgeNote } from "../hooks/knowledge-queries";
import { readAutosavePreference, writeAutosavePreference } from "../stores/autosave-preference";
import type { MarkdownViewMode } from "./markdown-editor";

const MarkdownEditor = lazy(() => import("./markdown-editor"));
export const autosaveDelayMs = 1400;

export function NoteEditorPanel({ note, onDelete, actions }: { note: Note; onDelete?: () => void; actions?: ReactNode }) {
  const update = useUpdateKnowledgeNote(note.projectId ?? "");
  const [title, setTitle] = useState(note.title);
  const [content, setContent] = useState(note.content);
  const [mode, setMode] = useState<MarkdownViewMode>("split");
  const [autosave, setAutosave] = useState(readAutosavePreference);
  const [saving, setSaving] = useState(false);
  const savingRef = useRef(false);
  const latest = useRef({ title, content });
  latest.current = { title, content };

  const shownNoteId = useRef(note.id);
  const sent = useRef<{ title: string; content: string } | null>(null);
  useEffect(() => {
    // Text typed while a save ran is newer than the record that save stored:
    // it stays, and the next save writes it.
    const sameNote = shownNoteId.current === note.id;
    const typedSince = sameNote && sent.current !== null &&
      (latest.current.title !== sent.current.title || latest.current.content !== sent.current.content);
    shownNoteId.current = note.id;
    sent.current = null;
    setMode("split");
    if (typedSince) return;
    setTitle(note.title);
    setContent(note.content);
  }, [note.id, note.updatedAt, note.title, note.content]);

  const dirty = title !== note.title || content !== note.content;

  const save = useCallback(async () => {
    if (savingRef.current) return;
    const draft = latest.current;
    if (draft.title === note.title && draft.content === note.content) return;
    savingRef.current = true;
    sent.current = draft;
    setSaving(true);
    try {
      await update.mutateAsync({ noteId: note.id, patch: { title: draft.title, content: draft.content } });
    } catch (error) {
      showToast("Could not save note", errorMessageOf(error), "error");
    } finally {
      savingRef.current = false;
      setSaving(false);
    }
  }, [note.id, note.title, note.content, update]);

  useEffect(() => {
    if (!autosave || !dirty || saving) return;
    const timer = window.setTimeout(() => void save(), autosaveDelayMs);
    return () => window.clearTimeout(timer);
  }, [autosave, dirty, saving, title, content, save]);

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
          onChange={(event) => setTitle(event.target.value)}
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
        <span className="text-xs text-fg-muted" role="status" aria-label="Save status">{status}</span>
        <Button title="Save (⌘S / Ctrl+S)" onClick={() => void save()} disabled={!dirty || saving}>Save</Button>
        {actions}
        {onDelete && <Button variant="secondary" onClick={onDelete}>Remove file</Button>}
      </div>
      <Suspense fallback={<p className="text-sm text-fg-muted">Loading editor...</p>}>
        <MarkdownEditor className="min-h-[420px] flex-1" value={content} onChange={setContent} viewMode={mode} historyResetKey={note.id} />
      </Suspense>
    </div>
  );
}
