// The content hash of review ids: h = h * 31 + code over the text's UTF-16
// code units, kept an unsigned 32-bit value, written in base 36. An item whose
// text changes gets a new id, so it reads as unread again.
export function contentHash(text: string): string {
  let hash = 0;
  for (let index = 0; index < text.length; index += 1) hash = (Math.imul(hash, 31) + text.charCodeAt(index)) >>> 0;
  return hash.toString(36);
}
