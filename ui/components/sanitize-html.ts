// The one sanitiser for HTML that reaches a page (document previews, Markdown,
// answers): DOMPurify's allow-list of tags and attributes, no scripts, styles
// sheets, frames, forms or event handlers, and links kept only for http, https,
// mailto and relative targets. Images may also show inline data and blob URLs
// (Word previews embed their pictures that way). Without `remoteImages`,
// nothing that would load from another host stays (an image's source, a video's
// poster, a table's background): a document's author would otherwise learn
// when and how often it was opened.
import DOMPurify from "dompurify";

const linkSchemes = /^(?:https?:|mailto:)/i;
const imageSchemes = /^(?:https?:|blob:|data:image\/(?:png|jpe?g|gif|webp);)/i;
const hasScheme = /^[a-z][a-z0-9+.-]*:/i;

function allowedTarget(value: string, forImage: boolean): boolean {
  // Browsers ignore control characters and spaces inside a scheme.
  const compact = value.replace(/[\u0000-\u0020\u007f]/g, "");
  if (!hasScheme.test(compact)) return !compact.startsWith("//");
  return (forImage ? imageSchemes : linkSchemes).test(compact);
}

// Browsers drop a leading "//" host onto the page's own scheme, which is remote too.
const remoteTarget = /^(?:https?:|\/\/)/i;
const loadingAttributes = ["src", "poster", "background"];

let configured = false;
let blockRemote = false;
let blocked = 0;

function configure(): void {
  if (configured) return;
  configured = true;
  DOMPurify.addHook("afterSanitizeAttributes", (node) => {
    for (const name of ["href", "xlink:href", "action", "formaction"]) {
      const value = node.getAttribute(name);
      if (value !== null && !allowedTarget(value, false)) node.removeAttribute(name);
    }
    const src = node.getAttribute("src");
    if (src !== null && !allowedTarget(src, node.nodeName === "IMG")) node.removeAttribute("src");
    if (node.nodeName === "A" && node.hasAttribute("href")) node.setAttribute("rel", "noopener noreferrer");
    if (!blockRemote) return;
    for (const name of loadingAttributes) {
      const value = node.getAttribute(name);
      if (value === null || !remoteTarget.test(value.replace(/[\u0000-\u0020\u007f]/g, ""))) continue;
      node.removeAttribute(name);
      blocked += 1;
    }
  });
}

export interface SanitizedHtml {
  html: string;
  // How many remote sources were left out.
  blockedRemote: number;
}

// The sanitised HTML with every remote source left out, and how many there were.
export function sanitizeHtmlWithoutRemote(html: string): SanitizedHtml {
  blockRemote = true;
  blocked = 0;
  try {
    return { html: sanitizeHtml(html), blockedRemote: blocked };
  } finally {
    blockRemote = false;
  }
}

// For text written by a model, which outside text can steer: pictures become
// plain links (an image that loads would tell its host whatever the model put
// in its address) and nothing else loads from another host either.
export function sanitizeHtmlWithImagesAsLinks(html: string): string {
  const page = document.createElement("template");
  page.innerHTML = sanitizeHtml(html);
  for (const image of [...page.content.querySelectorAll("img")]) {
    const source = image.getAttribute("src") ?? "";
    const label = image.getAttribute("alt")?.trim() || source;
    const replacement =
      allowedTarget(source, false) && source ? document.createElement("a") : document.createElement("span");
    if (replacement instanceof HTMLAnchorElement) replacement.setAttribute("href", source);
    replacement.textContent = label;
    image.replaceWith(replacement);
  }
  return sanitizeHtmlWithoutRemote(page.innerHTML).html;
}

export function sanitizeHtml(html: string): string {
  configure();
  return DOMPurify.sanitize(html, {
    USE_PROFILES: { html: true },
    FORBID_TAGS: [
      "style",
      "form",
      "input",
      "button",
      "textarea",
      "select",
      "iframe",
      "object",
      "embed",
      "link",
      "meta",
      "base",
    ],
    FORBID_ATTR: ["style", "srcset", "ping", "target"],
    ALLOW_DATA_ATTR: false,
  });
}
