// Turning an engine's answer into stored segments: sentence timing for a text
// that came back as one piece, speaker blocks from diarization, and the raw
// transcript text the views and later steps read.
import {
  hasSpeakerId,
  type SpeakerSegment,
  type TranscriptSegment,
  type TranscriptionResult,
} from "./transcript-types";

// No sentence is shorter than this unless it is the last; each takes at least
// `minimumSentenceSpanMs` of the whole when the audio is shorter than that.
const shortestSentenceMs = 250;
const minimumSentenceSpanMs = 700;

const wordsOf = (text: string) => text.split(/\s+/).filter(Boolean);

export function splitSentences(text: string): string[] {
  return text
    .split(/\r?\n/)
    .flatMap((line) =>
      line
        .replace(/\s+/g, " ")
        .trim()
        .split(/(?<=[.!?])\s+/),
    )
    .map((piece) => piece.trim())
    .filter(Boolean);
}

// Null when the text is a single sentence: it is never split.
export function splitIntoTimedSentences(
  text: string,
  durationMs: number,
  speakerId?: number,
): TranscriptSegment[] | null {
  const pieces = splitSentences(text);
  if (pieces.length < 2) return null;
  const total = Math.max(durationMs, pieces.length * minimumSentenceSpanMs);
  const counts = pieces.map((piece) => Math.max(1, wordsOf(piece).length));
  const allWords = counts.reduce((sum, count) => sum + count, 0);
  let cursor = 0;
  return pieces.map((piece, index) => {
    const last = index === pieces.length - 1;
    const length = Math.max(shortestSentenceMs, Math.round((total * (counts[index] ?? 1)) / allWords));
    const startMs = cursor;
    const endMs = last ? total : Math.min(total, cursor + length);
    cursor = endMs;
    return { startMs, endMs, text: piece, ...(speakerId === undefined ? {} : { speakerId }) };
  });
}

const positiveOr = (value: number, fallback: number) => (value > 0 ? value : fallback);
const speakerBlock = /^\[\s*speaker\s*(\d+)\s*\]\s*/i;

// A turn's share of the words runs from its start to the next turn's start:
// diarization leaves the pauses between turns out, but the words spoken there
// belong to the turns around them, not to nobody. The first turn also takes
// the silence before it; the last ends where it ends, so words past a
// diarization that stopped early stay unassigned.
function turnLengths(speakers: readonly SpeakerSegment[], spanStartMs: number): number[] {
  return speakers.map((speaker, index) => {
    const startMs = index === 0 ? Math.min(spanStartMs, speaker.startMs) : speaker.startMs;
    const following = speakers[index + 1];
    const endMs = following && following.startMs > speaker.endMs ? following.startMs : speaker.endMs;
    return positiveOr(endMs - startMs, 1);
  });
}

// Spreads the text's words over the speaker segments by their share of the
// result's span, labels each block, and reads the labelled text back into
// segments that take the speaker segments' times.
export function applySpeakerSegments(
  result: TranscriptionResult,
  speakers: readonly SpeakerSegment[],
): TranscriptionResult {
  const words = wordsOf(result.text.trim());
  if (words.length === 0 || speakers.length === 0) return result;
  const first = result.segments[0];
  const lastSegment = result.segments[result.segments.length - 1];
  const span = positiveOr((lastSegment?.endMs ?? 0) - (first?.startMs ?? 0), 1);
  const lengths = turnLengths(speakers, first?.startMs ?? 0);
  const blocks: string[] = [];
  let next = 0;
  for (const [index, speaker] of speakers.entries()) {
    if (next >= words.length) break;
    const share = (lengths[index] ?? 1) / span;
    const take = Math.max(1, Math.min(words.length - next, Math.round(words.length * share)));
    blocks.push(`[Speaker ${speaker.speakerId + 1}] ${words.slice(next, next + take).join(" ")}`);
    next += take;
  }
  if (next < words.length) blocks.push(words.slice(next).join(" "));
  const text = blocks.join("\n\n");
  const segments = parseLabelledBlocks(text).map((block, index): TranscriptSegment => {
    const timing = speakers[index] ?? result.segments[index];
    return {
      startMs: timing?.startMs ?? 0,
      endMs: timing?.endMs ?? 0,
      text: block.text,
      ...(block.speakerId === undefined ? {} : { speakerId: block.speakerId }),
    };
  });
  return { ...result, text, segments: segments.length > 0 ? segments : result.segments };
}

function parseLabelledBlocks(text: string): { text: string; speakerId?: number }[] {
  return text
    .split(/\n{2,}/)
    .map((block) => block.trim())
    .flatMap((block) => {
      const label = speakerBlock.exec(block);
      const body = label ? block.slice(label[0].length).trim() : block;
      if (!body) return [];
      return [label ? { text: body, speakerId: Math.max(0, Number(label[1]) - 1) } : { text: body }];
    });
}

export function formatRawTranscript(segments: readonly TranscriptSegment[]): string {
  return segments
    .map((segment) =>
      hasSpeakerId(segment) ? `[Speaker ${(segment.speakerId ?? 0) + 1}] ${segment.text}` : segment.text,
    )
    .join("\n\n");
}
