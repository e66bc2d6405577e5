// What the transcription engines answer. Segments keep whatever optional
// fields the engine carried (stored as they came); speaker ids are numbers from 0.
import type { MeetingTranscriptSegment } from "../../data";

export type TranscriptSegment = MeetingTranscriptSegment;

export interface TranscriptionResult {
  text: string;
  segments: TranscriptSegment[];
  durationMs?: number;
  language?: string;
  warnings?: string[];
}

export interface SpeakerSegment {
  startMs: number;
  endMs: number;
  speakerId: number;
}

export interface SavedRecordingAsset {
  storageUri: string;
  absolutePath: string;
  durationMs?: number;
  sampleRate?: number;
  sampleCount?: number;
}

export const hasSpeakerId = (segment: { speakerId?: unknown }): boolean => typeof segment.speakerId === "number";
