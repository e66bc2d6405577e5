// The cleaned copy of a publisher's page that the reader shows in a sandboxed
// frame. One walk over the page's elements keeps what DOMPurify's default
// allow-lists keep (no scripts, frames, objects, forms, meta or base elements,
// no event handlers), with the page's inline styles and images, and makes
// every address left absolute against the page's final address, since the
// frame's source document cannot carry a base element of its own; only http,
// https and mailto addresses (and inline pictures) stay. Links open outside.
//
// The page is parsed once, into an inert document that serves the title, the
// text check and the cleaning in place. The walk is this module's own rather
// than DOMPurify's: on a long page DOMPurify's checks of every node cost
// several times the parse itself, while this walk visits elements only,
// through native calls. Its tests hold it to DOMPurify's answers.
import {
  allowedValue,
  ariaAttribute,
  attributes,
  breakingValue,
  dataUriElements,
  droppedWithContent,
  htmlElements,
  htmlNamespace,
  markupProbe,
  svgElements,
  svgNamespace,
  textAttributes,
  valueWhitespace,
} from "./article-allow-list";

export const minimumArticleText = 180;

const inlineImage = /^data:image\/(?:png|jpe?g|gif|webp|avif);/i;
const widthStyle = "html,body{max-width:100%;}body{margin:0 auto;}img,video,iframe,table,pre{max-width:100%;}";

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
      if (
        code === 32 ||
        (code >= 9 && code <= 13) ||
        code === 160 ||
        code === 0xfeff ||
        code === 0x2028 ||
        code === 0x2029 ||
        code === 0x1680 ||
        (code >= 0x2000 && code <= 0x200a) ||
        code === 0x202f ||
        code === 0x205f ||
        code === 0x3000
      ) {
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

const addressNames = new Set(["href", "xlink:href", "action", "formaction", "src", "poster", "background"]);

type Resolve = (value: string, allowImageData: boolean) => string | null;

// Each distinct address is resolved once: a page repeats its links and pictures.
function resolverFor(base: string): Resolve {
  const links = new Map<string, string | null>();
  const images = new Map<string, string | null>();
  return (value, allowImageData) => {
    const resolved = allowImageData ? images : links;
    let kept = resolved.get(value);
    if (kept === undefined) {
      kept = absolute(value, base, allowImageData);
      resolved.set(value, kept);
    }
    return kept;
  };
}

// A leaf element whose serialised content reads as markup would come back as
// elements when the frame parses the copy.
function holdsMarkup(element: Element): boolean {
  return (
    element.firstElementChild === null &&
    element.hasChildNodes() &&
    markupProbe.test(element.textContent ?? "") &&
    markupProbe.test(element.innerHTML)
  );
}

type Verdict = "stays" | "gives its content" | "leaves";

// What happens to an element, in DOMPurify's order: one holding markup leaves;
// an unknown one gives its content to its parent unless that content goes
// with it; a known one stays in its own namespace's place only (an HTML
// element under an HTML parent, an SVG element under an SVG parent or an <svg>
// opening inside HTML). MathML and every other namespace leave.
function verdictOn(element: Element, tag: string, root: Element): Verdict {
  if (holdsMarkup(element) && !(tag === "body" && element.parentNode === root)) return "leaves";
  const namespace = element.namespaceURI;
  const known = namespace === htmlNamespace ? htmlElements : namespace === svgNamespace ? svgElements : null;
  if (known === null) return "leaves";
  if (!known.has(tag)) return droppedWithContent.has(tag) ? "leaves" : "gives its content";
  const parentNamespace = (element.parentNode as Element).namespaceURI;
  if (namespace === htmlNamespace) return parentNamespace === htmlNamespace ? "stays" : "leaves";
  return parentNamespace === svgNamespace || (tag === "svg" && parentNamespace === htmlNamespace) ? "stays" : "leaves";
}

function keepsAttribute(tag: string, name: string, value: string): boolean {
  if (breakingValue.test(value)) return false;
  if (name === "attributename" && value.includes("href")) return false;
  if (name === "patchsrc" || (name === "for" && tag !== "label" && tag !== "output")) return false;
  if (ariaAttribute.test(name)) return true;
  if (!attributes.has(name)) return false;
  // An address is held to the stricter test of `absolute` instead.
  if (textAttributes.has(name) || addressNames.has(name)) return true;
  const trimmed = value.trim();
  if (allowedValue.test(trimmed.replace(valueWhitespace, ""))) return true;
  if (
    (name === "src" || name === "href" || name === "xlink:href") &&
    trimmed.startsWith("data:") &&
    dataUriElements.has(tag)
  )
    return true;
  return trimmed === "";
}

function cleanAttributes(element: Element, tag: string, resolve: Resolve) {
  const html = element.namespaceURI === htmlNamespace;
  if (!element.hasAttributes()) return;
  for (const name of element.getAttributeNames()) {
    const value = element.getAttribute(name) ?? "";
    // The HTML parser writes HTML attribute names in lower case already.
    const lower = html ? name : name.toLowerCase();
    if (!keepsAttribute(tag, lower, value) || lower === "srcset") {
      element.removeAttribute(name);
    } else if (addressNames.has(lower)) {
      const kept = resolve(value, lower === "src" && tag === "img");
      if (kept === null) element.removeAttribute(name);
      else if (kept !== value) element.setAttribute(name, kept);
    } else if (lower !== "value" && value.trim() !== value) {
      element.setAttribute(name, value.trim());
    }
  }
  if (element.hasAttribute("target") || (tag === "a" && element.hasAttribute("href"))) {
    if (element.getAttribute("target") !== "_blank") element.setAttribute("target", "_blank");
    if (element.getAttribute("rel") !== "noopener noreferrer") element.setAttribute("rel", "noopener noreferrer");
  }
}

const walked =
  NodeFilter.SHOW_ELEMENT |
  NodeFilter.SHOW_COMMENT |
  NodeFilter.SHOW_PROCESSING_INSTRUCTION |
  NodeFilter.SHOW_CDATA_SECTION;

// Cleans the document in place. An element that may not stay leaves with its
// content, or gives its content to its parent, where the walk then visits it;
// comments go.
function cleanDocument(document: Document, base: string) {
  const root = document.documentElement;
  const resolve = resolverFor(base);
  cleanAttributes(root, root.localName.toLowerCase(), resolve);
  const walker = document.createTreeWalker(root, walked);
  let node = walker.nextNode();
  while (node) {
    let verdict: Verdict = "leaves";
    if (node.nodeType === Node.ELEMENT_NODE) {
      const element = node as Element;
      const tag = element.namespaceURI === htmlNamespace ? element.localName : element.localName.toLowerCase();
      verdict = verdictOn(element, tag, root);
      if (verdict === "stays") {
        cleanAttributes(element, tag, resolve);
        node = walker.nextNode();
        continue;
      }
    }
    // The node before this one stays where it is, so the walk goes on from there.
    walker.previousNode();
    const leaving = node as ChildNode;
    if (verdict === "gives its content") leaving.replaceWith(...Array.from(leaving.childNodes));
    else leaving.remove();
    node = walker.nextNode();
  }
}

// The title and the cleaned copy of a fetched page, from one parse of it.
export function readArticlePage(html: string, finalUrl: string): ArticlePage {
  const document = new DOMParser().parseFromString(html, "text/html");
  const title = titleOf(document);
  if (!hasEnoughText(document)) return { title, copy: null };
  cleanDocument(document, finalUrl);
  const root = document.documentElement;
  const head = document.head ?? root.insertBefore(document.createElement("head"), document.body);
  const style = document.createElement("style");
  style.textContent = widthStyle;
  head.appendChild(style);
  return { title, copy: `<!DOCTYPE html>\n${root.outerHTML}` };
}

export const cleanArticleHtml = (html: string, finalUrl: string): string | null => readArticlePage(html, finalUrl).copy;
