// One final transcription pass over a capture: the chosen engine on the stored
// recording (or the PCM when none was saved), sentence timing for a one-piece
// answer, speaker labels from diarization when asked, the live text as a
// fallback for an empty answer, and the transcript row written for the session.
import type { MeetingNoteTranscript, MeetingNoteTranscriptPatch } from "../../data";
import * as commands from "../api/transcription-commands";
import { transcriptionSampleRate } from "./audio-pcm";
import { applySpeakerSegments, formatRawTranscript, splitIntoTimedSentences } from "./transcript-timing";
import {
  hasSpeakerId,
  type SavedRecordingAsset,
  type TranscriptSegment,
  type TranscriptionResult,
} from "./transcript-types";
import { transcriptionOption } from "./transcription-models";

export const missingOpenAiKey = "Add an OpenAI API key in Settings to use cloud transcription.";
export const tolvanNeedsRecording =
  "Tavorin Tolvan processes full recordings after capture. Disable live transcription or choose an OpenAI cloud model for chunked live transcription.";
export const speakersUnavailable = "Speaker identification unavailable for this recording.";
export const savedLiveTranscript = "Saved the live transcript because the final transcription pass returned no text.";

// The final pass never touches the live stream or the staging; the recorder
// readies the one and the capture fills the other.
export type TranscriptionCommands = Omit<
  typeof commands,
  | "startLocalTranscriptionStream"
  | "streamLocalTranscriptionChunk"
  | "endLocalTranscriptionStream"
  | "prepareLocalTranscription"
  | "stageRecordingSamples"
  | "discardStagedRecording"
>;

// What the page hands a capture, recorded or uploaded: where it is stored, the
// chosen engine and whether speakers are told apart.
export interface CaptureSettings {
  projectId: string;
  sessionId: string;
  sessionTitle: string;
  modelValue: string;
  modelLabel: string;
  apiKey: string;
  useGpu: boolean;
  identifySpeakers: boolean;
}

export interface FinalPassRequest {
  projectId: string;
  sessionId: string;
  modelValue: string;
  apiKey: string;
  useGpu: boolean;
  identifySpeakers: boolean;
  liveEnabled: boolean;
  pcm: Int16Array;
  saved: SavedRecordingAsset | null;
  durationMs?: number;
  startedAt?: Date;
  fallbackText?: string;
  fallbackSegments?: TranscriptSegment[];
  onBeforeDiarization?: () => void;
  onStatus?: (text: string) => void;
  store: (patch: MeetingNoteTranscriptPatch) => Promise<MeetingNoteTranscript>;
  now?: () => Date;
}

export interface FinalPassOutcome {
  transcript: MeetingNoteTranscript;
  segments: TranscriptSegment[];
  rawText: string;
  captured: boolean;
}

const emptyResult = (): TranscriptionResult => ({ text: "", segments: [] });

async function callEngine(request: FinalPassRequest, run: TranscriptionCommands): Promise<TranscriptionResult> {
  const option = transcriptionOption(request.modelValue);
  const { pcm, saved } = request;
  if (option?.group === "Cloud") {
    if (option.gate === "tolvan") {
      if (saved) return run.transcribeTolvanFile(request.modelValue, await run.resolveAudioPath(saved.absolutePath));
      if (pcm.length > 0) throw new Error(tolvanNeedsRecording);
      return emptyResult();
    }
    if (!request.apiKey) throw new Error(missingOpenAiKey);
    if (saved)
      return run.transcribeFullFileOpenAi(
        request.apiKey,
        request.modelValue,
        await run.resolveAudioPath(saved.absolutePath),
      );
    if (pcm.length > 0)
      return run.requestOpenAiTranscription(request.apiKey, request.modelValue, pcm, transcriptionSampleRate);
    return emptyResult();
  }
  if (saved)
    return run.transcribeFullLocal(request.modelValue, await run.resolveAudioPath(saved.absolutePath), request.useGpu);
  if (pcm.length > 0) return run.transcribeChunkLocal(request.modelValue, pcm, transcriptionSampleRate, request.useGpu);
  return emptyResult();
}

// The WAV diarization reads: the stored recording, else the PCM saved now.
async function diarizationSource(request: FinalPassRequest, run: TranscriptionCommands): Promise<string | null> {
  if (request.saved) return request.saved.absolutePath;
  if (request.pcm.length === 0) return null;
  try {
    return (await run.saveRecordingWav(request.pcm, transcriptionSampleRate, request.sessionId, request.projectId))
      .absolutePath;
  } catch (error) {
    console.error("[MeetingNotes] Could not save WAV for speaker diarization fallback", error);
    return null;
  }
}

async function identifySpeakers(
  result: TranscriptionResult,
  request: FinalPassRequest,
  run: TranscriptionCommands,
): Promise<TranscriptionResult> {
  const source = await diarizationSource(request, run);
  if (!source) return result;
  request.onBeforeDiarization?.();
  try {
    const speakers = await run.diarizeAudio(await run.resolveAudioPath(source));
    return speakers.length > 0 ? applySpeakerSegments(result, speakers) : result;
  } catch (error) {
    console.error("[MeetingNotes] Speaker diarization failed; keeping transcript text.", error);
    request.onStatus?.(speakersUnavailable);
    return result;
  }
}

function fallbackSegments(request: FinalPassRequest, durationMs: number): TranscriptSegment[] {
  const live = (request.fallbackSegments ?? []).filter((segment) => segment.text.trim());
  if (live.length > 0) return live;
  const text = request.fallbackText?.trim() ?? "";
  return text ? [{ startMs: 0, endMs: durationMs, text }] : [];
}

export async function runFinalTranscriptionPass(
  request: FinalPassRequest,
  run: TranscriptionCommands = commands,
): Promise<FinalPassOutcome> {
  const now = request.now ?? (() => new Date());
  const duration = request.saved?.durationMs ?? request.durationMs ?? 0;
  const startedAt = request.startedAt ?? new Date(now().getTime() - (duration > 0 ? duration : 0));
  let result = await callEngine(request, run);
  result = { ...result, text: result.text ?? "", segments: result.segments ?? [] };
  const engineGaveSpeakers = result.segments.some(hasSpeakerId);
  const hasText = result.text.trim().length > 0;
  if (hasText && result.segments.length === 0)
    result = { ...result, segments: [{ startMs: 0, endMs: duration, text: result.text }] };
  if (!engineGaveSpeakers && hasText && duration > 0 && result.segments.length <= 1) {
    const sentences = splitIntoTimedSentences(result.text, duration, result.segments[0]?.speakerId);
    if (sentences) result = { ...result, segments: sentences };
  }
  let assigned = false;
  if (request.identifySpeakers && hasText && !engineGaveSpeakers) {
    const labelled = await identifySpeakers(result, request, run);
    assigned = labelled.segments.some(hasSpeakerId);
    result = labelled;
  }
  const diarizingModel =
    request.modelValue === "cloud:gpt-4o-transcribe-diarize" || request.modelValue === "cloud:tavorin-tolvan-advanced";
  if (request.identifySpeakers && diarizingModel && !engineGaveSpeakers && hasText && !assigned)
    request.onStatus?.(speakersUnavailable);
  if (result.warnings && result.warnings.length > 0) request.onStatus?.(result.warnings.join(" "));

  let segments: TranscriptSegment[] =
    result.segments.length > 0 ? result.segments : hasText ? [{ startMs: 0, endMs: duration, text: result.text }] : [];
  if (segments.length === 0) {
    segments = fallbackSegments(request, duration);
    if (segments.length > 0) request.onStatus?.(savedLiveTranscript);
  }
  const transcript = await request.store({
    ...(request.saved ? { audioPath: request.saved.storageUri || request.saved.absolutePath } : {}),
    generatedActionItems: [],
    hasActionsGenerated: false,
    hasSummaryGenerated: false,
    hasTranscriptProcessingCompleted: false,
    identifySpeakersEnabled: request.identifySpeakers,
    liveTranscriptionEnabled: request.liveEnabled,
    rawSegments: segments,
    rawTranscriptStartedAt: startedAt.toISOString(),
    refinedTranscript: "",
    selectedTranscriptionModel: request.modelValue,
    structuredSummarySections: {},
  });
  return {
    transcript,
    segments,
    rawText: formatRawTranscript(segments),
    captured: segments.some((segment) => segment.text.trim().length > 0),
  };
}
