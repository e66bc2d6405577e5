// The editing workflow every dedicated framework page shares: the draft the
// editor shows, merged with stored texts as they arrive; autosave 600 ms after
// the last change; a version history whose active version follows the editor;
// and the AI results and version choices that replace the draft.
//
// An autosave that falls due while a save runs is run again once that save
// ends and the draft still differs, so the last edit is never left unsaved.
// Texts not yet stored are kept as a local draft, which the page opens with;
// with autosave on, what is still unsaved is written when the page unmounts
// and when the page or the window goes away.
import { useCallback, useEffect, useEffectEvent, useRef, useState } from "react";
import { registerPendingWrite } from "../../../data";
import { clearFrameworkDraft, readFrameworkDraft, writeFrameworkDraft } from "../services/framework-local-draft";
import {
  addFrameworkVersion,
  autosaveChangedEvent,
  deleteFrameworkVersion,
  readFrameworkAutosave,
  setActiveFrameworkVersion,
  updateFrameworkVersionDrafts,
  writeFrameworkAutosave,
} from "../../../workspace/planning/framework-versions";
import { frameworkVersionCopyLabel, frameworkVersionLabel } from "../../../workspace/planning/version-labels";
import type {
  FrameworkKind,
  FrameworkVersion,
  FrameworkVersionHistory,
  FrameworkVersionSource,
} from "../../../workspace/planning/planning-types";
import { useAutosave, useSaveTracker } from "./use-autosave";
import { useFrameworkVersionHistory } from "../../../workspace/planning/use-frameworks";

export const autosaveDelayMs = 600;
export type Drafts = Record<string, string>;

export interface FrameworkWorkflowOptions {
  kind: FrameworkKind;
  frameworkId: string;
  // Compared, saved, versioned and answered keys.
  keys: readonly string[];
  // The stored texts as last loaded; undefined while loading.
  stored: Drafts | undefined;
  // Stores the keys whose draft differs from the stored text.
  save(draft: Drafts, changedKeys: string[]): Promise<void>;
  versionDelayMs: number;
  firstVersionLabel: string;
  savedMarkerMs: number;
}

export interface FrameworkWorkflow {
  draft: Drafts;
  stored: Drafts;
  dirty: boolean;
  saving: boolean;
  savedMarker: boolean;
  autosave: boolean;
  history: FrameworkVersionHistory;
  activeVersion: FrameworkVersion | null;
  setField(key: string, value: string): void;
  saveNow(): Promise<void>;
  setAutosave(enabled: boolean): void;
  applyResult(values: Drafts, source: Exclude<FrameworkVersionSource, "manual">): void;
  chooseVersion(versionId: string): void;
  copyVersion(): void;
  deleteVersion(versionId: string): void;
  ensureActiveVersion(): FrameworkVersion | null;
  isChanged(key: string): boolean;
}

const pick = (keys: readonly string[], source: Drafts) =>
  Object.fromEntries(keys.map((key) => [key, source[key] ?? ""]));
const blank = (draft: Drafts, keys: readonly string[]) => keys.every((key) => (draft[key] ?? "").trim() === "");

export function useFrameworkWorkflow(options: FrameworkWorkflowOptions): FrameworkWorkflow {
  const { kind, frameworkId, keys, stored, save } = options;
  const history = useFrameworkVersionHistory(kind, frameworkId);
  const [draft, setDraft] = useState<Drafts>({});
  const [lastStored, setLastStored] = useState<Drafts>({});
  const [savedMarker, setSavedMarker] = useState(false);
  const [autosave, setAutosaveState] = useState(() => readFrameworkAutosave(kind));
  const saves = useSaveTracker();
  const { saving, track } = saves;
  const draftRef = useRef(draft);
  const storedRef = useRef(lastStored);
  const loadedFor = useRef<string | null>(null);
  draftRef.current = draft;
  storedRef.current = lastStored;

  // Versions are read once per arrival; the history itself is not a trigger.
  const onStoredArrival = useEffectEvent((stored: Drafts) => {
    if (loadedFor.current !== frameworkId) {
      loadedFor.current = frameworkId;
      const local = readFrameworkDraft(kind, frameworkId, keys);
      const start = { ...stored, ...local };
      draftRef.current = start;
      storedRef.current = { ...stored };
      setDraft(start);
      setLastStored({ ...stored });
      const current = history.versions.length > 0 ? history : null;
      if (!current && !blank(stored, keys)) {
        addFrameworkVersion(kind, frameworkId, {
          draftsByKey: pick(keys, stored),
          label: options.firstVersionLabel,
          source: "manual",
        });
      }
      return;
    }
    const previous = storedRef.current;
    setDraft((current) => {
      const next = { ...current };
      for (const [key, text] of Object.entries(stored))
        if ((current[key] ?? "") === (previous[key] ?? "")) next[key] = text;
      return next;
    });
    setLastStored({ ...stored });
  });
  useEffect(() => {
    if (stored) onStoredArrival(stored);
  }, [stored, frameworkId]);

  useEffect(() => {
    const name = autosaveChangedEvent(kind);
    const follow = () => setAutosaveState(readFrameworkAutosave(kind));
    window.addEventListener(name, follow);
    return () => window.removeEventListener(name, follow);
  }, [kind]);

  const changedKeys = useCallback(
    (current: Drafts) => keys.filter((key) => (current[key] ?? "") !== (storedRef.current[key] ?? "")),
    [keys],
  );
  const dirty = loadedFor.current === frameworkId && changedKeys(draft).length > 0;

  const running = useRef<Promise<void> | null>(null);
  const runSave = useCallback(async () => {
    const current = draftRef.current;
    const changed = changedKeys(current);
    if (changed.length === 0) return;
    const run = track(() => save(current, changed));
    running.current = run;
    try {
      await run;
    } finally {
      if (running.current === run) running.current = null;
    }
  }, [changedKeys, save, track]);

  // The local draft follows every change; once the stored texts hold the
  // draft there is nothing left to keep.
  useEffect(() => {
    if (loadedFor.current !== frameworkId) return;
    if (changedKeys(draft).length > 0) writeFrameworkDraft(kind, frameworkId, pick(keys, draft));
    else clearFrameworkDraft(kind, frameworkId);
  }, [draft, lastStored, frameworkId, kind, keys, changedKeys]);

  const autosaveRef = useRef(autosave);
  autosaveRef.current = autosave;
  const flush = useCallback(async () => {
    if (!autosaveRef.current || loadedFor.current !== frameworkId) return;
    if (running.current) await running.current.catch(() => undefined);
    await runSave();
  }, [frameworkId, runSave]);
  const flushRef = useRef(flush);
  flushRef.current = flush;
  useEffect(() => {
    const unregister = registerPendingWrite(() => flushRef.current());
    return () => {
      unregister();
      void flushRef
        .current()
        .catch((error: unknown) => console.error(`[${kind} workspace] could not save on leaving`, error));
    };
  }, [kind]);

  useAutosave(
    saves,
    autosave && dirty,
    autosaveDelayMs,
    runSave,
    (error) => console.error(`[${kind} workspace] autosave failed`, error),
    draft,
  );

  const activeId = history.activeVersionId;
  // The history re-renders on every write; only the draft and the active id schedule.
  const storeActiveVersion = useEffectEvent((versionId: string) => {
    const version = history.versions.find((entry) => entry.id === versionId);
    const next = pick(keys, draftRef.current);
    if (version && keys.some((key) => (version.draftsByKey[key] ?? "") !== next[key])) {
      updateFrameworkVersionDrafts(kind, frameworkId, versionId, { ...version.draftsByKey, ...next });
    }
  });
  const { versionDelayMs } = options;
  useEffect(() => {
    if (!activeId || loadedFor.current !== frameworkId) return undefined;
    const timer = window.setTimeout(() => storeActiveVersion(activeId), versionDelayMs);
    return () => window.clearTimeout(timer);
  }, [draft, activeId, frameworkId, kind, versionDelayMs]);

  const setField = useCallback(
    (key: string, value: string) => {
      const next = { ...draftRef.current, [key]: value };
      draftRef.current = next;
      setDraft(next);
      // Kept at once, not after the next render: a kill right after the key
      // must still find it.
      if (loadedFor.current === frameworkId) writeFrameworkDraft(kind, frameworkId, pick(keys, next));
    },
    [frameworkId, kind, keys],
  );

  const saveNow = useCallback(async () => {
    await runSave();
    setSavedMarker(true);
    window.setTimeout(() => setSavedMarker(false), options.savedMarkerMs);
  }, [runSave, options.savedMarkerMs]);

  const setAutosave = useCallback((enabled: boolean) => writeFrameworkAutosave(kind, enabled), [kind]);

  const applyResult = useCallback(
    (values: Drafts, source: "generate" | "revise") => {
      const next = { ...draftRef.current, ...pick(keys, values) };
      draftRef.current = next;
      setDraft(next);
      addFrameworkVersion(kind, frameworkId, {
        draftsByKey: pick(keys, next),
        label: frameworkVersionLabel(source, history.versions),
        source,
      });
    },
    [keys, kind, frameworkId, history.versions],
  );

  const chooseVersion = useCallback(
    (versionId: string) => {
      const version = history.versions.find((entry) => entry.id === versionId);
      if (!version) return;
      setDraft((current) => ({ ...current, ...pick(keys, version.draftsByKey) }));
      setActiveFrameworkVersion(kind, frameworkId, versionId);
    },
    [history.versions, keys, kind, frameworkId],
  );

  const copyVersion = useCallback(() => {
    addFrameworkVersion(kind, frameworkId, {
      draftsByKey: pick(keys, draftRef.current),
      label: frameworkVersionCopyLabel(history.versions),
      source: "manual",
    });
  }, [history.versions, keys, kind, frameworkId]);

  const deleteVersion = useCallback(
    (versionId: string) => {
      const wasActive = history.activeVersionId === versionId;
      deleteFrameworkVersion(kind, frameworkId, versionId);
      if (!wasActive) return;
      const remaining = history.versions.filter((entry) => entry.id !== versionId);
      if (remaining[0]) setDraft((current) => ({ ...current, ...pick(keys, remaining[0]!.draftsByKey) }));
    },
    [history, keys, kind, frameworkId],
  );

  // The version a revision starts from: the active one, else a manual version
  // of a non-blank draft made now; null for a blank draft without versions.
  const ensureActiveVersion = useCallback((): FrameworkVersion | null => {
    const active = history.versions.find((entry) => entry.id === history.activeVersionId);
    if (active) return active;
    if (blank(draftRef.current, keys)) return null;
    return addFrameworkVersion(kind, frameworkId, {
      draftsByKey: pick(keys, draftRef.current),
      label: frameworkVersionLabel("manual", history.versions),
      source: "manual",
    });
  }, [history, keys, kind, frameworkId]);

  const isChanged = useCallback((key: string) => (draft[key] ?? "") !== (lastStored[key] ?? ""), [draft, lastStored]);

  return {
    draft,
    stored: lastStored,
    dirty,
    saving,
    savedMarker,
    autosave,
    history,
    activeVersion: history.versions.find((entry) => entry.id === history.activeVersionId) ?? null,
    setField,
    saveNow,
    setAutosave,
    applyResult,
    chooseVersion,
    copyVersion,
    deleteVersion,
    ensureActiveVersion,
    isChanged,
  };
}
