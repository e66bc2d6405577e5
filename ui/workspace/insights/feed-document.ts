// Reading one RSS, RDF or Atom document into feed items. Everything is parsed
// with the web view's DOMParser, whose documents are inert (no script runs, no
// image loads), and only text content is ever taken out of them.
export const feedNotXml = "The feed response could not be parsed as XML.";
export const feedNotSupported = "The URL did not return a supported RSS or Atom feed.";

const maxItemsPerDocument = 12;

export interface FeedItem {
  id: string;
  title: string;
  link: string;
  publishedAt: string | null;
  summary: string;
  author: string | null;
  feedTitle: string;
  feedUrl: string;
}

export interface ParsedFeed {
  title: string;
  siteUrl: string | null;
  description: string | null;
  articles: FeedItem[];
}

function bareName(name: string): string {
  const trimmed = name.trim().toLowerCase();
  const colon = trimmed.indexOf(":");
  return colon >= 0 ? trimmed.slice(colon + 1) : trimmed;
}

// A wanted name, lower-cased, with and without its prefix.
interface WantedName {
  name: string;
  bare: string;
}

const wantedName = (name: string): WantedName => ({ name: name.trim().toLowerCase(), bare: bareName(name) });

// "dc:date" matches an element `date` in any namespace and the other way round.
function matchesWanted(element: Element, wanted: WantedName): boolean {
  const local = element.localName.toLowerCase();
  if (wanted.name === local || wanted.bare === local) return true;
  const qualified = element.nodeName.toLowerCase();
  return wanted.name === qualified || wanted.bare === bareName(local) || wanted.bare === bareName(qualified);
}

const matches = (element: Element, name: string) => matchesWanted(element, wantedName(name));

// The live collection is walked in place, so a search that finds its element
// early never copies the rest of a large document.
function first(scope: Element, names: readonly string[]): Element | null {
  const descendants = scope.getElementsByTagName("*");
  for (const name of names) {
    const wanted = wantedName(name);
    if (matchesWanted(scope, wanted)) return scope;
    for (let index = 0; index < descendants.length; index += 1) {
      const element = descendants[index];
      if (element && matchesWanted(element, wanted)) return element;
    }
  }
  return null;
}

function all(scope: Element, name: string, limit = Number.POSITIVE_INFINITY): Element[] {
  const wanted = wantedName(name);
  const descendants = scope.getElementsByTagName("*");
  const found: Element[] = [];
  for (let index = 0; index < descendants.length && found.length < limit; index += 1) {
    const element = descendants[index];
    if (element && matchesWanted(element, wanted)) found.push(element);
  }
  return found;
}

function textOf(element: Element | null): string | null {
  const text = element?.textContent?.trim() ?? "";
  return text === "" ? null : text;
}

const firstText = (scope: Element, ...names: string[]) => textOf(first(scope, names));

export function htmlToText(value: string | null | undefined): string | null {
  let text = (value ?? "").trim();
  if (text.includes("<") || text.includes("&")) {
    text = new DOMParser().parseFromString(text, "text/html").body.textContent ?? "";
  }
  const collapsed = text.replace(/\s+/g, " ").trim();
  return collapsed === "" ? null : collapsed;
}

export function hostLabel(address: string): string {
  try {
    return new URL(address).hostname.replace(/^www\./i, "");
  } catch {
    return address;
  }
}

function isoDate(text: string | null): string | null {
  if (!text) return null;
  const time = Date.parse(text);
  return Number.isNaN(time) ? null : new Date(time).toISOString();
}

function atomLink(element: Element): string | null {
  const links = all(element, "link");
  if (matches(element, "link")) links.unshift(element);
  const alternate = links.find((link) => {
    const rel = link.getAttribute("rel")?.trim().toLowerCase() ?? "";
    return rel === "" || rel === "alternate";
  });
  const href = (alternate ?? links[0])?.getAttribute("href")?.trim() ?? "";
  return href === "" ? null : href;
}

function fallbackId(feedUrl: string, link: string, publishedAt: string | null, index: number): string {
  return `${feedUrl}:${link}:${publishedAt ?? `${feedUrl}#${index}`}`;
}

function feedTitle(scope: Element, feedUrl: string, fallbackTitle: string | undefined): string {
  return firstText(scope, "title") ?? (fallbackTitle?.trim() || hostLabel(feedUrl));
}

function readRss(root: Element, feedUrl: string, fallbackTitle: string | undefined): ParsedFeed {
  const channel = first(root, ["channel"]);
  const scope = channel ?? root;
  const title = feedTitle(scope, feedUrl, fallbackTitle);
  let items = all(scope, "item", maxItemsPerDocument);
  // RDF keeps its items beside the channel, not inside it.
  if (channel && items.length === 0) items = all(root, "item", maxItemsPerDocument);
  const articles: FeedItem[] = [];
  items.slice(0, maxItemsPerDocument).forEach((item, index) => {
    const link = firstText(item, "link") ?? atomLink(item) ?? firstText(item, "guid");
    if (!link) return;
    const publishedAt = isoDate(firstText(item, "pubDate", "published", "date", "dc:date"));
    articles.push({
      id: firstText(item, "guid") ?? fallbackId(feedUrl, link, publishedAt, index),
      title: firstText(item, "title") ?? "Untitled article",
      link,
      publishedAt,
      summary: htmlToText(firstText(item, "description", "content:encoded", "summary")) ?? "",
      author: htmlToText(firstText(item, "author", "dc:creator", "creator")),
      feedTitle: title,
      feedUrl,
    });
  });
  return {
    title,
    siteUrl: firstText(scope, "link"),
    description: htmlToText(firstText(scope, "description", "subtitle")),
    articles,
  };
}

function readAtom(root: Element, feedUrl: string, fallbackTitle: string | undefined): ParsedFeed {
  const title = feedTitle(root, feedUrl, fallbackTitle);
  const articles: FeedItem[] = [];
  all(root, "entry", maxItemsPerDocument).forEach((entry, index) => {
    const link = atomLink(entry);
    if (!link) return;
    const publishedAt = isoDate(firstText(entry, "published", "updated"));
    const authorScope = first(entry, ["author"]) ?? entry;
    articles.push({
      id: firstText(entry, "id") ?? fallbackId(feedUrl, link, publishedAt, index),
      title: firstText(entry, "title") ?? "Untitled article",
      link,
      publishedAt,
      summary: htmlToText(firstText(entry, "summary", "content") ?? firstText(entry, "subtitle")) ?? "",
      author: htmlToText(firstText(authorScope, "name", "author")),
      feedTitle: title,
      feedUrl,
    });
  });
  return { title, siteUrl: atomLink(root), description: htmlToText(firstText(root, "subtitle", "tagline")), articles };
}

export function parseFeedDocument(text: string, feedUrl: string, fallbackTitle?: string): ParsedFeed {
  const document = new DOMParser().parseFromString(text, "application/xml");
  const root = document.documentElement;
  if (!root || document.getElementsByTagName("parsererror")[0]) throw new Error(feedNotXml);
  const rootName = bareName(root.localName);
  if (rootName === "feed" || all(root, "entry", 1).length > 0) return readAtom(root, feedUrl, fallbackTitle);
  if (rootName === "rss" || rootName === "rdf" || first(root, ["channel", "item"]))
    return readRss(root, feedUrl, fallbackTitle);
  throw new Error(feedNotSupported);
}
