// The cleaned copy of a publisher's page that the reader shows in a sandboxed
// frame. DOMPurify cleans the whole document against its allow-list (no
// scripts, frames, objects, forms, meta or base elements, no event handlers),
// keeping the page's inline styles and images. Every address left is then made
// absolute against the page's final address, since the frame's
// source document cannot carry a base element of its own, and only http,
// https and mailto addresses (and inline pictures) stay. Links open outside.
//
// The page is parsed once, into an inert document that serves the title, the
// text check and the cleaning in place; the elements the copy drops with their
// content are taken out before DOMPurify walks what is left.
import DOMPurify from "dompurify";

export const minimumArticleText = 180;

const inlineImage = /^data:image\/(?:png|jpe?g|gif|webp|avif);/i;
const widthStyle =
  "html,body{max-width:100%;}body{margin:0 auto;}img,video,iframe,table,pre{max-width:100%;}";
const forbidden = ["script", "iframe", "frame", "frameset", "object", "embed", "portal", "base", "meta", "form", "link", "noscript"];
// The forbidden elements whose content goes with them; a form's or an object's
// content stays, as DOMPurify keeps it.
const droppedWhole = "script,iframe,noscript,frame,frameset,embed,base,meta,link";

export interface ArticlePage {
  title: string | null;
  // Null when the page holds too little text to be worth showing.
  copy: string | null;
}

function absolute(value: string, base: string, allowImageData: boolean): string | null {
  if (allowImageData && inlineImage.test(value.replace(/[\u0000-\u0020\u007f]/g, ""))) return value;
  try {
    const url = new URL(value.trim(), base);
    return url.protocol === "http:" || url.protocol === "https:" || url.protocol === "mailto:" ? url.href : null;
  } catch {
    return null;
  }
}

// Whether the body's text, whitespace runs collapsed and trimmed, reaches the
// threshold. The text is read node by node and the reading stops as soon as it
// does, so a long page is not copied out whole.
function hasEnoughText(document: Document): boolean {
  const body = document.body;
  if (!body) return false;
  const walker = document.createTreeWalker(body, NodeFilter.SHOW_TEXT);
  let length = 0;
  let pendingSpace = false;
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const text = (node as Text).data;
    for (let index = 0; index < text.length; index += 1) {
      const code = text.charCodeAt(index);
      if (code === 32 || (code >= 9 && code <= 13) || code === 160 || code === 0xfeff || code === 0x2028 || code === 0x2029
        || code === 0x1680 || (code >= 0x2000 && code <= 0x200a) || code === 0x202f || code === 0x205f || code === 0x3000) {
        pendingSpace = length > 0;
      } else {
        length += pendingSpace ? 2 : 1;
        pendingSpace = false;
        if (length >= minimumArticleText) return true;
      }
    }
  }
  return false;
}

function titleOf(document: Document): string | null {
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

export function articleTitleFromHtml(html: string): string | null {
  return titleOf(new DOMParser().parseFromString(html, "text/html"));
}

// The addresses left after cleaning, each distinct value resolved once: a page
// repeats its links and pictures. Native selector matching finds the elements
// that carry one, so the rest of the page is not visited again.
const addressSelector = "[*|href],[src],[action],[formaction],[poster],[background],[srcset],[target]";
const addressNames = ["href", "action", "formaction", "src", "poster", "background"];
const xlinkNamespace = "http://www.w3.org/1999/xlink";

function keepAddresses(document: Document, base: string) {
  const resolved = new Map<string, string | null>();
  const resolve = (value: string, allowImageData: boolean) => {
    const key = allowImageData ? `i${value}` : `l${value}`;
    let kept = resolved.get(key);
    if (kept === undefined) {
      kept = absolute(value, base, allowImageData);
      resolved.set(key, kept);
    }
    return kept;
  };
  for (const node of Array.from(document.querySelectorAll(addressSelector))) {
    for (const name of addressNames) {
      const value = node.getAttribute(name);
      if (value === null) continue;
      const kept = resolve(value, name === "src" && node.nodeName === "IMG");
      if (kept === null) node.removeAttribute(name);
      else if (kept !== value) node.setAttribute(name, kept);
    }
    const linked = node.getAttributeNS(xlinkNamespace, "href");
    if (linked !== null) {
      const kept = resolve(linked, false);
      if (kept === null) node.removeAttributeNS(xlinkNamespace, "href");
      else if (kept !== linked) node.setAttributeNS(xlinkNamespace, "xlink:href", kept);
    }
    node.removeAttribute("srcset");
    if (node.hasAttribute("target") || (node.nodeName === "A" && node.hasAttribute("href"))) {
      if (node.getAttribute("target") !== "_blank") node.setAttribute("target", "_blank");
      if (node.getAttribute("rel") !== "noopener noreferrer") node.setAttribute("rel", "noopener noreferrer");
    }
  }
}

let purifier: ReturnType<typeof DOMPurify> | null = null;

// The title and the cleaned copy of a fetched page, from one parse of it.
export function readArticlePage(html: string, finalUrl: string): ArticlePage {
  const document = new DOMParser().parseFromString(html, "text/html");
  const title = titleOf(document);
  if (!hasEnoughText(document)) return { title, copy: null };
  for (const element of Array.from(document.querySelectorAll(droppedWhole))) element.remove();
  purifier ??= DOMPurify(window);
  purifier.sanitize(document.documentElement, {
    IN_PLACE: true,
    WHOLE_DOCUMENT: true,
    ADD_TAGS: ["style"],
    FORBID_TAGS: forbidden,
    ALLOW_DATA_ATTR: false,
  });
  keepAddresses(document, finalUrl);
  const root = document.documentElement;
  const head = document.head ?? root.insertBefore(document.createElement("head"), document.body);
  const style = document.createElement("style");
  style.textContent = widthStyle;
  head.appendChild(style);
  return { title, copy: `<!DOCTYPE html>\n${root.outerHTML}` };
}

export const cleanArticleHtml = (html: string, finalUrl: string): string | null => readArticlePage(html, finalUrl).copy;
