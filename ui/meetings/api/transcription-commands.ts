// The native commands of the capture pipeline. The transcription wrappers turn
// any failure into an Error carrying the command's sentence (a bare string
// becomes the message, anything else the generic one); the recording wrappers
// pass a failure on as the command gives it.
import { tolvanApiModel, tolvanTierOf } from "../../ai";
import { invoke, transcribeWithTolvan } from "../../bridge";
import { normaliseTolvanReply } from "../services/tolvan-reply";
import type { SavedRecordingAsset, SpeakerSegment, TranscriptionResult } from "../services/transcript-types";

export const transcriptionCommandFailed = "Transcription command failed.";

function asTranscriptionError(error: unknown): Error {
  if (error instanceof Error) return error;
  if (typeof error === "string") return new Error(error);
  return new Error(transcriptionCommandFailed);
}

async function transcription<T>(command: string, args: Record<string, unknown>): Promise<T> {
  try {
    return await invoke<T>(command, args);
  } catch (error) {
    throw asTranscriptionError(error);
  }
}

export const transcribeFullLocal = (modelValue: string, wavPath: string, useGpu: boolean) =>
  transcription<TranscriptionResult>("transcribe_full_local", { modelValue, wavPath, useGpu });

export const transcribeChunkLocal = (modelValue: string, samples: Int16Array, sampleRate: number, useGpu: boolean) =>
  transcription<TranscriptionResult>("transcribe_chunk_local", { modelValue, samples, sampleRate, useGpu });

// Loads the model and readies a decoder state on it, so the next whole decode
// (a recording's final pass) does not pay for them at stop.
export const prepareLocalTranscription = (modelValue: string, useGpu: boolean) =>
  transcription<null>("prepare_local_transcription", { modelValue, useGpu });

export const transcribeFullFileOpenAi = (apiKey: string, cloudModelValue: string, wavPath: string) =>
  transcription<TranscriptionResult>("transcribe_full_file_openai", { apiKey, cloudModelValue, wavPath });

export const requestOpenAiTranscription = (
  apiKey: string,
  cloudModelValue: string,
  samples: Int16Array,
  sampleRate: number,
) =>
  transcription<TranscriptionResult>("request_openai_transcription", { apiKey, cloudModelValue, samples, sampleRate });

// The hosted service takes a file in a "tavorin-recordings-" folder (what
// resolveAudioPath gives for a saved recording). Every capture is sent as an
// upload; only the advanced tier is asked to tell speakers apart.
export async function transcribeTolvanFile(modelValue: string, filePath: string): Promise<TranscriptionResult> {
  let reply: unknown;
  try {
    reply = await transcribeWithTolvan({
      filePath,
      model: tolvanApiModel(modelValue),
      sourceType: "upload",
      clientJobId: crypto.randomUUID(),
      diarizationRequested: tolvanTierOf(modelValue)?.id === "advanced",
    });
  } catch (error) {
    throw asTranscriptionError(error);
  }
  return normaliseTolvanReply(reply);
}

// The device's live stream of a recording, named by the session id: a new
// start replaces the session's stream, each chunk answers only its new words,
// and the end is never a failure.
export const startLocalTranscriptionStream = (
  streamId: string,
  modelValue: string,
  sampleRate: number,
  useGpu: boolean,
) => transcription<null>("start_local_transcription_stream", { streamId, modelValue, sampleRate, useGpu });

export const streamLocalTranscriptionChunk = (streamId: string, samples: Int16Array, sampleRate: number) =>
  transcription<string>("stream_local_transcription_chunk", { streamId, samples, sampleRate });

export const endLocalTranscriptionStream = async (streamId: string): Promise<void> => {
  try {
    await invoke("end_local_transcription_stream", { streamId });
  } catch {
    // nothing is left to undo
  }
};

export const diarizeAudio = (wavPath: string) => invoke<SpeakerSegment[]>("diarize_audio", { wavPath });

// With a staging id, the samples staged under it go first.
export const saveRecordingWav = (
  samples: Int16Array,
  sampleRate: number,
  sessionId: string | null,
  projectId: string | null,
  stagingId?: string,
) =>
  invoke<SavedRecordingAsset>("save_recording_wav", {
    samples,
    sampleRate,
    sessionId,
    projectId,
    ...(stagingId ? { stagingId } : {}),
  });

// A recording in progress, handed to the core piece by piece.
export const stageRecordingSamples = (stagingId: string, samples: Int16Array) =>
  invoke<null>("stage_recording_samples", { stagingId, samples });
export const discardStagedRecording = (stagingId: string) => invoke<null>("discard_staged_recording", { stagingId });

// A saved recording is a files URI; the engines read a fresh temporary WAV copy.
export const resolveAudioPath = async (path: string) =>
  path.startsWith("tavorin-files://") ? invoke<string>("resolve_recording_path", { pathOrUri: path }) : path;
