// The cleaned copy of a publisher's page that the reader shows in a sandboxed
// frame. DOMPurify cleans the whole document against its allow-list (no
// scripts, frames, objects, forms, meta or base elements, no event handlers),
// keeping the page's inline styles and images. Every address left is made
// absolute against the page's final address while cleaning, since the frame's
// source document cannot carry a base element of its own, and only http,
// https and mailto addresses (and inline pictures) stay. Links open outside.
import DOMPurify from "dompurify";

export const minimumArticleText = 180;

const linkAttributes = ["href", "xlink:href", "action", "formaction"];
const sourceAttributes = ["src", "poster", "background"];
const inlineImage = /^data:image\/(?:png|jpe?g|gif|webp|avif);/i;
const widthStyle =
  "html,body{max-width:100%;}body{margin:0 auto;}img,video,iframe,table,pre{max-width:100%;}";

function absolute(value: string, base: string, allowImageData: boolean): string | null {
  const compact = value.replace(/[\u0000-\u0020\u007f]/g, "");
  if (allowImageData && inlineImage.test(compact)) return value;
  try {
    const url = new URL(value.trim(), base);
    return url.protocol === "http:" || url.protocol === "https:" || url.protocol === "mailto:" ? url.href : null;
  } catch {
    return null;
  }
}

function bodyTextLength(html: string): number {
  const document = new DOMParser().parseFromString(html, "text/html");
  return (document.body?.textContent ?? "").replace(/\s+/g, " ").trim().length;
}

export function articleTitleFromHtml(html: string): string | null {
  const document = new DOMParser().parseFromString(html, "text/html");
  const candidates = [
    document.querySelector("meta[property='og:title']")?.getAttribute("content"),
    document.querySelector("meta[name='twitter:title']")?.getAttribute("content"),
    document.querySelector("article h1, main h1, h1")?.textContent,
    document.querySelector("title")?.textContent,
  ];
  for (const candidate of candidates) {
    const text = (candidate ?? "").replace(/\s+/g, " ").trim();
    if (text) return text;
  }
  return null;
}

// The copy, or null when the page holds too little text to be worth showing.
export function cleanArticleHtml(html: string, finalUrl: string): string | null {
  if (bodyTextLength(html) < minimumArticleText) return null;
  const purifier = DOMPurify(window);
  purifier.addHook("afterSanitizeAttributes", (node) => {
    for (const name of [...linkAttributes, ...sourceAttributes]) {
      const value = node.getAttribute(name);
      if (value === null) continue;
      const kept = absolute(value, finalUrl, name === "src" && node.nodeName === "IMG");
      if (kept === null) node.removeAttribute(name);
      else node.setAttribute(name, kept);
    }
    node.removeAttribute("srcset");
    if (node.hasAttribute("target") || (node.nodeName === "A" && node.hasAttribute("href"))) {
      node.setAttribute("target", "_blank");
      node.setAttribute("rel", "noopener noreferrer");
    }
  });
  const cleaned = purifier.sanitize(html, {
    WHOLE_DOCUMENT: true,
    RETURN_DOM: true,
    ADD_TAGS: ["style"],
    FORBID_TAGS: ["script", "iframe", "frame", "frameset", "object", "embed", "portal", "base", "meta", "form", "link", "noscript"],
    ALLOW_DATA_ATTR: false,
  });
  const document = (cleaned as Node).ownerDocument as Document;
  const root = document.documentElement!;
  const head = document.head ?? root.insertBefore(document.createElement("head"), document.body);
  const style = document.createElement("style");
  style.textContent = widthStyle;
  head.appendChild(style);
  return `<!DOCTYPE html>\n${root.outerHTML}`;
}
