// The preview file an Apple iWork package carries (Pages, Keynote, Numbers):
// the best-scored PDF or image whose path names a preview or thumbnail.
import { openZip, readZipBytes } from "./office-xml";

export interface IWorkPreview {
  blob: Blob;
  kind: "pdf" | "image";
}

function score(path: string): number {
  if (path.includes("preview.pdf")) return 500;
  if (path.includes("preview.jpg") || path.includes("preview.jpeg")) return 400;
  if (path.includes("preview.png")) return 380;
  if (path.includes("preview-web")) return 320;
  if (path.includes("thumbnail")) return 180;
  if (path.includes("micro")) return 120;
  return 100;
}

export async function extractIWorkPreview(bytes: ArrayBuffer | Uint8Array): Promise<IWorkPreview | null> {
  const zip = await openZip(bytes);
  let best: { path: string; score: number } | null = null;
  for (const entry of Object.values(zip.files)) {
    const lower = entry.name.toLowerCase();
    if (entry.dir || !/(preview|thumbnail)/.test(lower) || !/\.(pdf|png|jpe?g)$/.test(lower)) continue;
    const value = score(lower);
    if (!best || value > best.score) best = { path: entry.name, score: value };
  }
  if (!best) return null;
  const data = await readZipBytes(zip, best.path);
  if (!data) return null;
  const lower = best.path.toLowerCase();
  const type = lower.endsWith(".pdf") ? "application/pdf" : lower.endsWith(".png") ? "image/png" : "image/jpeg";
  return {
    blob: new Blob([data as Uint8Array<ArrayBuffer>], { type }),
    kind: type === "application/pdf" ? "pdf" : "image",
  };
}
