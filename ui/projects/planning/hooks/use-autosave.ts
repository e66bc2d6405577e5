// The autosave rule the framework pages and the strategy brief share: a save
// falls due a delay after the last change; one that falls due while a save
// runs is not started beside it but run again once that save ends (if its
// page still wants it), so the last edit is never left unsaved.
import { useCallback, useEffect, useEffectEvent, useRef, useState } from "react";

export interface SaveTracker {
  saving: boolean;
  isSaving(): boolean;
  // Runs a save, marked as running until it settles.
  track<T>(save: () => Promise<T>): Promise<T>;
  // Whether an autosave that fell due now must wait for the running save.
  deferIfSaving(): boolean;
  retryTick: number;
}

export function useSaveTracker(): SaveTracker {
  const [saving, setSaving] = useState(false);
  const [retryTick, setRetryTick] = useState(0);
  const savingRef = useRef(false);
  const dueDuringSave = useRef(false);

  const track = useCallback(async <T>(save: () => Promise<T>): Promise<T> => {
    savingRef.current = true;
    setSaving(true);
    try {
      return await save();
    } finally {
      savingRef.current = false;
      setSaving(false);
      if (dueDuringSave.current) {
        dueDuringSave.current = false;
        setRetryTick((tick) => tick + 1);
      }
    }
  }, []);
  const isSaving = useCallback(() => savingRef.current, []);
  const deferIfSaving = useCallback(() => {
    if (savingRef.current) dueDuringSave.current = true;
    return savingRef.current;
  }, []);
  return { saving, isSaving, track, deferIfSaving, retryTick };
}

// Schedules `save` `delayMs` after the last change of `trigger` (the edited
// value) while `enabled`; a later change, or `save` itself changing, starts the
// delay over. The error handler is new on every render and never reschedules.
export function useAutosave(
  tracker: SaveTracker,
  enabled: boolean,
  delayMs: number,
  save: () => Promise<unknown>,
  onError: (error: unknown) => void,
  trigger: unknown,
): void {
  const { deferIfSaving, retryTick } = tracker;
  const failed = useEffectEvent(onError);
  useEffect(() => {
    if (!enabled) return undefined;
    const timer = window.setTimeout(() => {
      if (deferIfSaving()) return;
      save().catch(failed);
    }, delayMs);
    return () => window.clearTimeout(timer);
  }, [trigger, enabled, save, deferIfSaving, delayMs, retryTick]);
}
