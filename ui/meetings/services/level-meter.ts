// The recording meter's arithmetic: bar heights, the level in decibels and the
// time ruler around the elapsed time.
export const meterBars = 96;
export const meterStepMs = 70;
export const restingLevel = 0.12;

export const barHeightPx = (level: number) => Math.max(2, Math.round(2 + Math.max(0, level) ** 0.68 * 28));

export function decibelText(level: number, recording: boolean): string {
  if (!recording) return "- dB";
  const db = Math.max(-60, Math.min(0, 20 * Math.log10(Math.max(0.0001, level))));
  return `${Math.round(db) || 0} dB`;
}

const twoDigits = (value: number) => String(value).padStart(2, "0");

export function clockText(seconds: number): string {
  const whole = Math.abs(Math.trunc(seconds));
  return `${seconds < 0 ? "-" : ""}${twoDigits(Math.floor(whole / 60))}:${twoDigits(whole % 60)}`;
}

// Five ticks four seconds apart with the elapsed time in the middle.
export const rulerTicks = (elapsedSeconds: number) =>
  [-8, -4, 0, 4, 8].map((offset) => clockText(elapsedSeconds + offset));
