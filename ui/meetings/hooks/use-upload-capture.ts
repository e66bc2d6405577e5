// Transcribing an uploaded audio or video file: decode it in the web view,
// save it as the session's recording, run the final pass with the chosen
// engine, and walk the stages "Preparing audio" to "Transcript ready" with a
// progress bar that creeps through each stage's expected time.
import { useCallback, useEffect, useRef, useState } from "react";
import { reportAction, type MeetingNoteTranscriptPatch } from "../../data";
import { saveRecordingWav } from "../api/transcription-commands";
import { transcriptionSampleRate } from "../services/audio-pcm";
import {
  expectedMs,
  formatAudioDuration,
  formatFileSize,
  progressTickMs,
  stageProgress,
} from "../services/capture-progress";
import {
  runFinalTranscriptionPass,
  type CaptureSettings,
  type FinalPassOutcome,
} from "../services/final-transcription-pass";
import { decodeMediaFileToPcm } from "../services/media-decode";
import type { SavedRecordingAsset } from "../services/transcript-types";
import { useTranscriptWriter } from "./meeting-queries";

export interface UploadProgress {
  stage: string;
  detail: string;
  progress: number;
  etaMs: number;
}

export type UploadSettings = CaptureSettings;

export const uploadFailed = "File transcription failed.";
// How long the finished bar stays up, so "Transcript ready" is seen before it goes.
const readyShownMs = 1500;

function useStageTimer(setProgress: (update: UploadProgress | null) => void) {
  const timer = useRef<ReturnType<typeof setInterval> | null>(null);
  const token = useRef(0);
  const stop = useCallback(() => {
    if (timer.current) clearInterval(timer.current);
    timer.current = null;
    token.current += 1;
  }, []);
  const begin = useCallback(
    (stage: string, detail: string, start: number, end: number, expected: number) => {
      stop();
      const mine = token.current;
      const began = performance.now();
      const tick = () => {
        if (mine !== token.current) return;
        setProgress({ stage, detail, ...stageProgress(start, end, performance.now() - began, expected) });
      };
      tick();
      timer.current = setInterval(tick, progressTickMs);
    },
    [setProgress, stop],
  );
  useEffect(() => stop, [stop]);
  return { begin, stop };
}

export function useUploadCapture(settings: UploadSettings, onFinished: (outcome: FinalPassOutcome) => void) {
  const [progress, setProgress] = useState<UploadProgress | null>(null);
  const [processing, setProcessing] = useState(false);
  const [statusText, setStatusText] = useState("");
  const timer = useStageTimer(setProgress);
  const store = useTranscriptWriter(settings.projectId, settings.sessionId);
  const readyTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const clearReady = useCallback(() => {
    if (readyTimer.current) clearTimeout(readyTimer.current);
    readyTimer.current = null;
  }, []);
  useEffect(() => clearReady, [clearReady]);

  const transcribe = useCallback(
    async (file: File) => {
      const label = settings.modelLabel || "Selected transcription model";
      clearReady();
      let finished = false;
      setProcessing(true);
      setStatusText("");
      try {
        timer.begin(
          "Preparing audio",
          `${file.name} • ${formatFileSize(file.size)}`,
          4,
          18,
          expectedMs.preparing(file.size),
        );
        const decoded = await decodeMediaFileToPcm(file);
        const startedAt = new Date(Date.now() - decoded.durationMs);
        let saved: SavedRecordingAsset | null = null;
        if (decoded.pcm.length > 0) {
          timer.begin(
            "Saving working copy",
            `${label} • ${formatAudioDuration(decoded.durationMs)} audio`,
            18,
            28,
            expectedMs.saving(decoded.durationMs),
          );
          try {
            saved = await saveRecordingWav(
              decoded.pcm,
              transcriptionSampleRate,
              settings.sessionId,
              settings.projectId,
            );
          } catch (error) {
            console.error("[MeetingNotes] Could not save uploaded media as WAV", error);
          }
        }
        timer.begin(
          "Transcribing file",
          label,
          saved ? 28 : 18,
          settings.identifySpeakers ? 82 : 96,
          expectedMs.transcribing(decoded.durationMs, settings.modelValue),
        );
        const outcome = await runFinalTranscriptionPass({
          projectId: settings.projectId,
          sessionId: settings.sessionId,
          modelValue: settings.modelValue,
          apiKey: settings.apiKey,
          useGpu: settings.useGpu,
          identifySpeakers: settings.identifySpeakers,
          liveEnabled: false,
          pcm: decoded.pcm,
          saved,
          durationMs: decoded.durationMs,
          startedAt,
          onBeforeDiarization: () =>
            timer.begin(
              "Identifying speakers",
              "Separating speakers in the transcript",
              82,
              96,
              expectedMs.identifying(decoded.durationMs),
            ),
          onStatus: setStatusText,
          store: (patch: MeetingNoteTranscriptPatch) => store(patch),
        });
        timer.stop();
        setProgress({
          stage: "Transcript ready",
          detail: `${label} finished processing ${file.name}`,
          progress: 100,
          etaMs: 0,
        });
        if (outcome.captured) {
          reportAction({
            action: "meeting_transcribed",
            entityId: settings.sessionId,
            projectId: settings.projectId,
            occurredAt: new Date().toISOString(),
            metadata: {
              model: settings.modelValue,
              normalizedContent: `${settings.sessionId.toLowerCase()}|${outcome.rawText.slice(0, 180)}`,
              title: settings.sessionTitle || "Meeting transcript",
            },
          });
        }
        finished = true;
        onFinished(outcome);
        return true;
      } catch (error) {
        console.error("[MeetingNotes] File transcription failed", error);
        window.alert(error instanceof Error && error.message ? error.message : uploadFailed);
        return false;
      } finally {
        timer.stop();
        setProcessing(false);
        if (finished) readyTimer.current = setTimeout(() => setProgress(null), readyShownMs);
        else setProgress(null);
      }
    },
    [clearReady, onFinished, settings, store, timer],
  );

  return { progress, processing, statusText, transcribe };
}
