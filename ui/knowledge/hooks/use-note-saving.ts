// Saving the note open in the editor. A save never starts while another runs;
// the text typed meanwhile is saved by the next one. A note's text is kept as a
// local draft from the first key until a save has stored it. Autosave writes
// 1.4 s after the last change; after a failed save it tries again with a
// growing delay and reports the failure once, not at every try. Whatever
// autosave still holds back is written when the editor leaves the note, when
// it unmounts, and when the page or the window goes away.
import { useCallback, useEffect, useRef, useState } from "react";
import { errorMessageOf, showToast } from "../../components";
import { registerPendingWrite, type Note } from "../../data";
import { clearNoteDraft, readNoteDraft, writeNoteDraft, type NoteText } from "../stores/note-draft";
import { useUpdateKnowledgeNote } from "./knowledge-queries";

export const autosaveDelayMs = 1400;
const retryLimitMs = 30000;

// The wait before the next autosave: the plain delay, doubled per failure in a row.
export const autosaveWaitMs = (failures: number) => Math.min(autosaveDelayMs * 2 ** failures, retryLimitMs);

const sameText = (a: NoteText, b: NoteText) => a.title === b.title && a.content === b.content;

export interface NoteSaving {
  text: NoteText;
  // Changes the title, the content or both of the text in the editor.
  setText(patch: Partial<NoteText>): void;
  dirty: boolean;
  saving: boolean;
  save(): Promise<void>;
}

export function useNoteSaving(note: Note, autosave: boolean): NoteSaving {
  // The mutation's result object is new on every render; its mutateAsync is
  // stable, and the callbacks below must be, or the record effect runs again
  // on each render and resets the text without end.
  const { mutateAsync: updateNote } = useUpdateKnowledgeNote(note.projectId ?? "");
  const [text, setTextState] = useState<NoteText>(
    () => readNoteDraft(note.id) ?? { title: note.title, content: note.content },
  );
  const [saving, setSaving] = useState(false);
  const [failures, setFailures] = useState(0);
  const latest = useRef(text);
  // The note whose text the editor holds, with that note's stored text.
  const shown = useRef({ id: note.id, stored: { title: note.title, content: note.content } });
  const running = useRef<Promise<void> | null>(null);
  const sent = useRef<NoteText | null>(null);
  const failuresRef = useRef(0);
  const autosaveRef = useRef(autosave);
  autosaveRef.current = autosave;

  const persist = useCallback(
    (noteId: string, draft: NoteText, manual: boolean): Promise<void> => {
      const run = (async () => {
        sent.current = draft;
        setSaving(true);
        try {
          await updateNote({ noteId, patch: { title: draft.title, content: draft.content } });
          if (shown.current.id === noteId) shown.current.stored = draft;
          const current = shown.current.id === noteId ? latest.current : readNoteDraft(noteId);
          if (!current || sameText(current, draft)) clearNoteDraft(noteId);
          failuresRef.current = 0;
          setFailures(0);
        } catch (error) {
          if (manual || failuresRef.current === 0) showToast("Could not save note", errorMessageOf(error), "error");
          failuresRef.current += 1;
          setFailures(failuresRef.current);
        } finally {
          running.current = null;
          setSaving(false);
        }
      })();
      running.current = run;
      return run;
    },
    [updateNote],
  );

  const saveShown = useCallback(
    async (manual: boolean) => {
      if (running.current) return;
      const { id, stored } = shown.current;
      if (sameText(latest.current, stored)) return;
      await persist(id, latest.current, manual);
    },
    [persist],
  );

  // Waits for a running save, then writes what is still unsaved.
  const flush = useCallback(async () => {
    if (!autosaveRef.current) return;
    if (running.current) await running.current;
    await saveShown(false);
  }, [saveShown]);

  useEffect(() => {
    const { id, stored } = shown.current;
    if (id !== note.id) {
      // Leaving a note: what autosave held back for it is written now.
      const left = latest.current;
      if (autosaveRef.current && !sameText(left, stored))
        void (running.current ?? Promise.resolve()).then(() => persist(id, left, false));
      shown.current = { id: note.id, stored: { title: note.title, content: note.content } };
      sent.current = null;
      const next = readNoteDraft(note.id) ?? { title: note.title, content: note.content };
      latest.current = next;
      setTextState(next);
      return;
    }
    shown.current.stored = { title: note.title, content: note.content };
    // Text typed while a save ran is newer than the record that save stored:
    // it stays, and the next save writes it.
    const typedSince = sent.current !== null && !sameText(latest.current, sent.current);
    sent.current = null;
    if (typedSince || readNoteDraft(note.id)) return;
    const storedText = { title: note.title, content: note.content };
    latest.current = storedText;
    setTextState(storedText);
  }, [note.id, note.updatedAt, note.title, note.content, persist]);

  const setText = useCallback((patch: Partial<NoteText>) => {
    const next = { ...latest.current, ...patch };
    latest.current = next;
    setTextState(next);
    writeNoteDraft(shown.current.id, next);
  }, []);

  const dirty = text.title !== note.title || text.content !== note.content;

  useEffect(() => {
    if (!autosave || !dirty || saving) return;
    const timer = window.setTimeout(() => void saveShown(false), autosaveWaitMs(failures));
    return () => window.clearTimeout(timer);
  }, [autosave, dirty, saving, failures, text, saveShown]);

  const flushRef = useRef(flush);
  flushRef.current = flush;
  useEffect(() => {
    const unregister = registerPendingWrite(() => flushRef.current());
    return () => {
      unregister();
      void flushRef.current();
    };
  }, []);

  const save = useCallback(() => saveShown(true), [saveShown]);
  return { text, setText, dirty, saving, save };
}
