// Names inside and of a data package: the slug every file and folder name is
// made from, the export time stamp, and base64 for the byte files. The native
// export command checks and sanitises names again; these keep them readable.

// Accents are split off and dropped with their marks; every other character
// outside ASCII letters, digits, "_", "." and "-" and space is removed.
export function slugifyExportName(text: string, fallback = "untitled"): string {
  const slug = text
    .normalize("NFKD")
    .replace(/[^A-Za-z0-9_.\- ]+/g, "")
    .trim()
    .replace(/\s+/g, "-")
    .replace(/-+/g, "-")
    .slice(0, 80);
  return slug === "" ? fallback : slug;
}

export const exportTimestamp = (isoTime: string) => isoTime.replace(/[:.]/g, "-");

export const dataExportFolderName = (projectName: string, isoTime: string) =>
  `${slugifyExportName(projectName)}-data-${exportTimestamp(isoTime)}`;

export const portfolioFolderName = (projectName: string, isoTime: string) =>
  `${slugifyExportName(projectName)}-portfolio-${exportTimestamp(isoTime)}`;

export const base64Unavailable = "Base64 encoding is not available in this environment.";

// Encoded in slices of a multiple of three bytes, each its own base64 text, so
// a large file never becomes one giant argument list nor one binary string.
export function bytesToBase64(bytes: Uint8Array): string {
  if (typeof btoa !== "function") throw new Error(base64Unavailable);
  const slice = 32_766;
  const parts: string[] = [];
  for (let offset = 0; offset < bytes.length; offset += slice)
    parts.push(btoa(String.fromCharCode(...bytes.subarray(offset, offset + slice))));
  return parts.join("");
}

export function base64ToBytes(text: string): Uint8Array {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let index = 0; index < binary.length; index += 1) bytes[index] = binary.charCodeAt(index);
  return bytes;
}

export const prettyJson = (value: unknown) => `${JSON.stringify(value, null, 2)}\n`;
