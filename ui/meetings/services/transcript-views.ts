// How a transcript's segments read in the Speakers and Timelog views: blocks of
// one speaker's consecutive segments with their time range, and a log of
// wall-clock times from the moment the audio began, with a day header
// whenever the calendar day changes.
import { hasSpeakerId, type TranscriptSegment } from "./transcript-types";

export type TranscriptViewMode = "continuous" | "speakers" | "timelog";
export type ClockFormat = "12h" | "24h";

export const speakerLabel = (segment: { speakerId?: number }) =>
  hasSpeakerId(segment) ? `Speaker ${(segment.speakerId ?? 0) + 1}` : "Speaker";

// m:ss, or h:mm:ss from one hour.
export function formatOffset(ms: number): string {
  const total = Math.max(0, Math.floor(ms / 1000));
  const hours = Math.floor(total / 3600);
  const minutes = Math.floor((total % 3600) / 60);
  const seconds = String(total % 60).padStart(2, "0");
  return hours > 0 ? `${hours}:${String(minutes).padStart(2, "0")}:${seconds}` : `${minutes}:${seconds}`;
}

export interface SpeakerBlock {
  label: string;
  range: string;
  text: string;
}

export function speakerBlocks(segments: readonly TranscriptSegment[]): SpeakerBlock[] {
  const groups: { first: TranscriptSegment; startMs: number; endMs: number; texts: string[] }[] = [];
  for (const segment of segments) {
    const text = segment.text.trim();
    if (!text) continue;
    const open = groups[groups.length - 1];
    if (open && open.first.speakerId === segment.speakerId) {
      open.endMs = segment.endMs;
      open.texts.push(text);
    } else {
      groups.push({ first: segment, startMs: segment.startMs, endMs: segment.endMs, texts: [text] });
    }
  }
  return groups.map((group) => ({
    label: speakerLabel(group.first),
    range: `[${formatOffset(group.startMs)} – ${formatOffset(group.endMs)}]`,
    text: group.texts.join(" "),
  }));
}

export type TimelogRow = { kind: "day"; text: string } | { kind: "line"; time: string; speaker?: string; text: string };

const dayFormat = new Intl.DateTimeFormat("en-US", { weekday: "long", month: "long", day: "2-digit", year: "numeric" });
const zoneName = (at: Date) =>
  new Intl.DateTimeFormat("en-US", { timeZoneName: "long" })
    .formatToParts(at)
    .find((part) => part.type === "timeZoneName")?.value ?? "";

export function timeLabel(at: Date, clock: ClockFormat): string {
  return new Intl.DateTimeFormat("en-US", {
    hour: "2-digit",
    minute: "2-digit",
    second: "2-digit",
    hour12: clock === "12h",
    hourCycle: clock === "12h" ? "h12" : "h23",
  }).format(at);
}

export function timelogRows(segments: readonly TranscriptSegment[], startedAt: Date, clock: ClockFormat): TimelogRow[] {
  const rows: TimelogRow[] = [];
  let day = "";
  for (const segment of segments) {
    const text = segment.text.trim();
    if (!text) continue;
    const at = new Date(startedAt.getTime() + Math.max(0, segment.startMs));
    const header = `${dayFormat.format(at)} (${zoneName(at)})`;
    if (header !== day) rows.push({ kind: "day", text: header });
    day = header;
    rows.push({
      kind: "line",
      time: timeLabel(at, clock),
      ...(hasSpeakerId(segment) ? { speaker: speakerLabel(segment) } : {}),
      text,
    });
  }
  return rows;
}
