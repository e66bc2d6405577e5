// The swatches of kanban stacks, in picker order. A stack's background is its
// colour at 14 % (yellow 15 %, which reads weaker at the same opacity).
import type { KanbanColor } from "./kanban-columns";

export const stackSwatches: readonly { id: KanbanColor; label: string; hex: string }[] = [
  { id: "blue", label: "Blue", hex: "#3b82f6" },
  { id: "yellow", label: "Yellow", hex: "#f59e0b" },
  { id: "green", label: "Green", hex: "#10b981" },
  { id: "red", label: "Red", hex: "#ef4444" },
  { id: "orange", label: "Orange", hex: "#f97316" },
  { id: "teal", label: "Teal", hex: "#14b8a6" },
  { id: "purple", label: "Purple", hex: "#8b5cf6" },
  { id: "pink", label: "Pink", hex: "#ec4899" },
  { id: "indigo", label: "Indigo", hex: "#6366f1" },
  { id: "gray", label: "Gray", hex: "#6b7280" },
];

export function stackColorHex(color: string | undefined): string {
  return stackSwatches.find((swatch) => swatch.id === color)?.hex ?? "#6b7280";
}

export function stackBackground(color: string | undefined): string {
  const hex = stackColorHex(color);
  return `${hex}${color === "yellow" ? "26" : "24"}`;
}
