// The strategy brief in the editor: loaded from the local draft or the
// project's metadata, written to the local draft on every change, and saved to
// the database 900 ms after the last change, by a section's Save, at once
// after an AI result, and when the page or the window goes away.
//
// A save sends only {strategyWorkspace} as the metadata patch, so a stale copy
// of other metadata keys (artifacts, feeds) never overwrites what other pages
// wrote meanwhile. An autosave that falls due while a save runs is run again
// when that save ends and the brief is still dirty, so the last edit is never
// left unsaved.
import { useCallback, useEffect, useRef, useState } from "react";
import { registerPendingWrite, useUpdateProject, type Project } from "../../../data";
import { showToast } from "../../../components";
import { clearStrategyDraft, readStrategyDraft, writeStrategyDraft } from "../services/strategy-local-draft";
import {
  readStrategyWorkspace,
  strategyHasContent,
  strategyWorkspaceKey,
} from "../../../workspace/planning/strategy-workspace";
import type { StrategySectionId, StrategyWorkspace } from "../../../workspace/planning/planning-types";
import { useAutosave, useSaveTracker } from "./use-autosave";

export const autosaveDelayMs = 900;
export const autosaveEmpty = "Strategy autosave returned empty persisted metadata.";
export const sectionSaveEmpty = "Strategy save returned empty persisted metadata.";
export const strategySaveMissing = "Strategy context save failed.";

type SaveKind = "autosave" | "section" | "result";

export interface StrategyBriefEditor {
  brief: StrategyWorkspace;
  stored: StrategyWorkspace;
  dirty: boolean;
  saving: boolean;
  setField(section: StrategySectionId, key: string, value: string): void;
  saveNow(): Promise<StrategyWorkspace>;
  saveResult(result: StrategyWorkspace): Promise<void>;
}

export function useStrategyBrief(projectId: string, project: Project | null | undefined): StrategyBriefEditor {
  const update = useUpdateProject({ failureToast: false });
  const stored = readStrategyWorkspace(project?.metadata);
  const [brief, setBrief] = useState<StrategyWorkspace>(stored);
  const [dirty, setDirty] = useState(false);
  const saves = useSaveTracker();
  const { saving, isSaving, track } = saves;
  const briefRef = useRef(brief);
  const seenUpdatedAt = useRef<string | null>(null);
  briefRef.current = brief;

  useEffect(() => {
    if (!project || isSaving() || project.updatedAt === seenUpdatedAt.current) return;
    seenUpdatedAt.current = project.updatedAt;
    const local = readStrategyDraft(projectId);
    if (local && strategyHasContent(local)) {
      setBrief(local);
      setDirty(true);
    } else {
      setBrief(readStrategyWorkspace(project.metadata));
      setDirty(false);
    }
  }, [project, projectId, isSaving]);

  const persist = useCallback(
    async (kind: SaveKind): Promise<StrategyWorkspace> => {
      if (!project) throw new Error(strategySaveMissing);
      const sent = briefRef.current;
      return track(async () => {
        let answer: Project;
        try {
          answer = await update.mutateAsync({
            projectId,
            input: { metadata: { [strategyWorkspaceKey]: sent as unknown as Record<string, never> } },
          });
        } catch (error) {
          showToast("Could not update project", error instanceof Error ? error.message : String(error), "error");
          throw error;
        }
        const saved = readStrategyWorkspace(answer.metadata);
        if (strategyHasContent(sent) && !strategyHasContent(saved))
          throw new Error(kind === "autosave" ? autosaveEmpty : sectionSaveEmpty);
        seenUpdatedAt.current = answer.updatedAt;
        if (kind !== "autosave" || briefRef.current === sent) {
          setDirty(false);
          clearStrategyDraft(projectId);
          const next = strategyHasContent(saved) ? saved : sent;
          briefRef.current = next;
          setBrief(next);
        }
        return saved;
      });
    },
    [project, projectId, update, track],
  );

  const autosaveBrief = useCallback(() => persist("autosave"), [persist]);
  useAutosave(
    saves,
    dirty && Boolean(project),
    autosaveDelayMs,
    autosaveBrief,
    (error) => console.error("[planning workspace] strategy autosave failed", error),
    brief,
  );

  // What autosave still holds back is written when the page unmounts and when
  // the page or the window goes away; the local draft keeps it meanwhile.
  const pending = useRef(async () => {});
  pending.current = async () => {
    if (dirty && project && !isSaving()) await persist("autosave");
  };
  useEffect(() => {
    const flush = () =>
      pending
        .current()
        .catch((error: unknown) => console.error("[planning workspace] strategy save on leaving failed", error));
    const unregister = registerPendingWrite(flush);
    return () => {
      unregister();
      void flush();
    };
  }, []);

  const setField = useCallback(
    (section: StrategySectionId, key: string, value: string) => {
      const current = briefRef.current;
      const next = { ...current, [section]: { ...current[section], [key]: value } } as StrategyWorkspace;
      briefRef.current = next;
      setBrief(next);
      setDirty(true);
      writeStrategyDraft(projectId, next);
    },
    [projectId],
  );

  const saveNow = useCallback(() => persist("section"), [persist]);

  const saveResult = useCallback(
    async (result: StrategyWorkspace) => {
      if (!project) {
        showToast("Save failed", "The generated strategy could not be saved. Try again.", "error");
        throw new Error(strategySaveMissing);
      }
      briefRef.current = result;
      setBrief(result);
      setDirty(true);
      writeStrategyDraft(projectId, result);
      await persist("result");
    },
    [project, projectId, persist],
  );

  return { brief, stored, dirty, saving, setField, saveNow, saveResult };
}
