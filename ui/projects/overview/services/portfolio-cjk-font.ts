// The face the PDF report draws Chinese, Japanese and Korean text with: Droid
// Sans Fallback from Debian's fonts-droid-fallback (DejaVu Sans has no CJK
// glyphs). Kept in a module of its own, loaded only for a report that holds
// such text, since the font is several megabytes.
import cjkFont from "@debian-fonts-droid/DroidSansFallback.ttf?inline";

export const cjkFontBase64 = cjkFont.slice(cjkFont.indexOf(",") + 1);
