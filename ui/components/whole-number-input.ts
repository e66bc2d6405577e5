// What a typed number field holds: the text rounded and clamped to its bounds;
// text that is no number gives the lower bound.
export function clampWholeNumber(text: string, min: number, max: number): number {
  const value = Number(text.trim());
  if (text.trim() === "" || !Number.isFinite(value)) return min;
  return Math.min(max, Math.max(min, Math.round(value)));
}
