// One run of "Generate progress notes": fixed-rule notes for the chosen
// artifacts, shown step by step, then stored. No model is called; the chosen
// model and reasoning level are recorded with the run.
import { nowIso, reportAction, type ReasoningLevel } from "../../data";
import type { NarrativeContext } from "../../workspace/insights/narrative-context";
import { buildProgressEntry, progressSteps, type ProgressEntry } from "../../workspace/insights/progress-notes";
import type { ArtifactProgressRow } from "../../workspace/insights/progress-rows";
import { storeProgressRun } from "../../workspace/insights/progress-notes-store";
import { pause } from "../shared/insight-model-call";

export interface ProgressRunProgress {
  label: string;
  percent: number;
  processed: number;
  total: number;
}

export interface ProgressRun {
  projectId: string;
  rows: readonly ArtifactProgressRow[];
  artifactCount: number;
  shown: Record<string, ProgressEntry>;
  context: NarrativeContext;
  modelValue: string;
  reasoningLevel: ReasoningLevel;
  onProgress: (progress: ProgressRunProgress) => void;
}

export interface ProgressRunResult {
  notes: Record<string, ProgressEntry>;
  metadataSaved: boolean;
}

export async function generateProgressNotes(run: ProgressRun): Promise<ProgressRunResult> {
  const steps = progressSteps(run.rows);
  const total = steps.length;
  run.onProgress({ label: "Preparing…", percent: 0, processed: 0, total });
  await pause(80);
  const now = new Date();
  const fresh: Record<string, ProgressEntry> = {};
  let processed = 0;
  for (const row of run.rows) {
    fresh[row.artifact.id] = buildProgressEntry(row, run.context, now);
    for (const step of steps.filter((candidate) => candidate.artifactId === row.artifact.id)) {
      processed += 1;
      run.onProgress({
        label: step.label,
        percent: Math.min(99, Math.round((processed / total) * 100)),
        processed,
        total,
      });
      await pause(25);
    }
  }
  run.onProgress({ label: "Complete.", percent: 100, processed: total, total });
  await pause(120);
  const record = { lastGeneratedAt: nowIso(), modelValue: run.modelValue, reasoningLevel: run.reasoningLevel };
  let notes = { ...run.shown, ...fresh };
  let metadataSaved = true;
  try {
    notes = await storeProgressRun(run.projectId, run.shown, fresh, record);
  } catch {
    // The mirror holds them; the next opening moves them into the metadata.
    metadataSaved = false;
  }
  reportAction({
    action: "progress_notes_generated",
    entityId: `progress-notes:${run.projectId}`,
    projectId: run.projectId,
    occurredAt: record.lastGeneratedAt,
    metadata: {
      aiGenerated: true,
      normalizedContent: `progress_notes|${run.projectId}|${run.artifactCount}`,
      title: "Progress notes generated",
    },
  });
  return { notes, metadataSaved };
}
