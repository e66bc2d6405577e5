// @vitest-environment jsdom
import DOMPurify from "dompurify";
import { describe, expect, it } from "vitest";
import { articleTitleFromHtml, cleanArticleHtml, readArticlePage } from "./clean-article";

const filler = "Harbour pilots now board deep-draught ships at the outer mark. ".repeat(4);
const page = (body: string, head = "") => `<html><head>${head}</head><body>${body}<p>${filler}</p></body></html>`;
const finalUrl = "https://publisher.example/news/2024/story.html";

function cleaned(body: string, head = "") {
  const html = cleanArticleHtml(page(body, head), finalUrl);
  expect(html).not.toBeNull();
  return new DOMParser().parseFromString(html!, "text/html");
}

describe("cleanArticleHtml", () => {
  it.each([
    ["179 characters", `<p>${"a".repeat(179)}</p>`, false],
    ["179 characters once runs of space are collapsed", `<p>  ${"ab   ".repeat(59)}ab\n\n</p>`, false],
    ["180 characters", `<p>${"a".repeat(180)}</p>`, true],
  ])("makes a copy of a page with %s: %s", (_, body, copied) => {
    const html = cleanArticleHtml(
      `<html><head><title>${"t".repeat(300)}</title></head><body>${body}</body></html>`,
      finalUrl,
    );
    expect(html === null ? false : html.startsWith("<!DOCTYPE html>\n<html>")).toBe(copied);
  });

  it("leaves no script, handler, frame, form or script link", () => {
    const document = cleaned(
      `
      <script>parent.document.title = "owned"; window.webkit.messageHandlers.ipc.postMessage("x")</script>
      <a id="upper" href="JAVASCRIPT:alert(1)">a</a><a id="tab" href="java\tscript:alert(1)">b</a>
      <a id="data" href="data:text/html,<script>alert(1)</script>">c</a>
      <div id="click" onclick="alert(1)" onmouseover="alert(2)">d</div>
      <svg><use href="data:image/svg+xml,<svg id='x'/>#x"></use></svg>
      <iframe src="https://evil.example"></iframe><object data="x"></object><embed src="x">
      <form action="javascript:alert(1)"><input name="q"><button formaction="javascript:alert(2)">go</button></form>`,
      '<meta http-equiv="refresh" content="0;url=javascript:alert(1)"><base href="https://evil.example/">',
    );
    expect(document.querySelectorAll("script, iframe, object, embed, form, meta, base")).toHaveLength(0);
    for (const element of Array.from(document.querySelectorAll("*"))) {
      for (const attribute of Array.from(element.attributes)) {
        expect(attribute.name.startsWith("on"), `${element.nodeName} ${attribute.name}`).toBe(false);
        expect(attribute.value.replace(/\s/g, "").toLowerCase()).not.toMatch(/^(javascript|data:text)/);
      }
    }
    expect(["upper", "tab", "data"].map((id) => document.getElementById(id)?.hasAttribute("href"))).toEqual([
      false,
      false,
      false,
    ]);
  });

  it("keeps the text of a page wrapped in a form and reads the title from the same page", () => {
    const html = `<html><head><meta property="og:title" content="Wrapped story"></head>
      <body><form action="/postback"><p id="inside">${filler}</p><input name="state"></form></body></html>`;
    const page = readArticlePage(html, finalUrl);
    expect(page.title).toBe("Wrapped story");
    const document = new DOMParser().parseFromString(page.copy!, "text/html");
    expect(document.querySelector("form, meta")).toBeNull();
    expect(document.getElementById("inside")?.textContent).toBe(filler);
  });

  it("makes links and images absolute, opens links outside and keeps styles", () => {
    const document = cleaned(
      `<a id="rel" href="../related.html" target="_self">r</a><a id="root" href="/about">x</a>
      <img id="pic" src="img/tide.png" style="border: 1px solid red"><img id="inline" src="data:image/png;base64,AAAA">
      <p id="styled" style="color: navy">styled</p>`,
      "<style>p { font-family: serif; }</style>",
    );
    expect(document.getElementById("rel")?.getAttribute("href")).toBe("https://publisher.example/news/related.html");
    expect(document.getElementById("root")?.getAttribute("href")).toBe("https://publisher.example/about");
    expect([...document.querySelectorAll("a")].map((link) => link.getAttribute("target"))).toEqual([
      "_blank",
      "_blank",
    ]);
    expect(document.getElementById("pic")?.getAttribute("src")).toBe(
      "https://publisher.example/news/2024/img/tide.png",
    );
    expect(document.getElementById("inline")?.getAttribute("src")).toBe("data:image/png;base64,AAAA");
    expect(document.getElementById("styled")?.getAttribute("style")).toBe("color: navy");
    const styles = [...document.querySelectorAll("head style")].map((style) => style.textContent);
    expect(styles[0]).toContain("font-family: serif");
    expect(styles.at(-1)).toContain("max-width:100%");
  });
});

describe("articleTitleFromHtml", () => {
  it.each([
    [
      '<meta property="og:title" content=" Open  Graph "><meta name="twitter:title" content="Bird"><title>T</title>',
      "Open Graph",
    ],
    ['<meta name="twitter:title" content="Bird"><title>T</title>', "Bird"],
    ["<title>Page</title><body><main><h1> Main  heading </h1></main></body>", "Main heading"],
    ["<title> Only \n title </title>", "Only title"],
    ["<body></body>", null],
  ])("reads %j", (html, title) => {
    expect(articleTitleFromHtml(html)).toBe(title);
  });
});

// The same copy made the way DOMPurify makes it: the whole document cleaned in
// place with the copy's settings, then every address resolved as the copy
// resolves it. The one setting left off is the protection against named
// elements shadowing the page's own properties, which guards a page that runs
// script; the frame runs none.
function purifiedCopy(html: string, base: string): string {
  const document = new DOMParser().parseFromString(html, "text/html");
  DOMPurify(window).sanitize(document.documentElement, {
    IN_PLACE: true,
    WHOLE_DOCUMENT: true,
    ADD_TAGS: ["style"],
    ALLOW_DATA_ATTR: false,
    SANITIZE_DOM: false,
    FORBID_TAGS: [
      "script",
      "iframe",
      "frame",
      "frameset",
      "object",
      "embed",
      "portal",
      "base",
      "meta",
      "form",
      "link",
      "noscript",
      "template",
    ],
    ALLOWED_NAMESPACES: ["http://www.w3.org/1999/xhtml", "http://www.w3.org/2000/svg"],
  });
  const schemes = /^(?:https?|mailto):$/;
  const keep = (element: Element, name: string, image: boolean) => {
    const value = element.getAttribute(name);
    if (value === null) return;
    if (image && /^data:image\/(?:png|jpe?g|gif|webp|avif);/i.test(value.replace(/[\u0000-\u0020\u007f]/g, ""))) return;
    let kept: string | null = null;
    try {
      const url = new URL(value.trim(), base);
      kept = schemes.test(url.protocol) ? url.href : null;
    } catch {
      kept = null;
    }
    if (kept === null) element.removeAttribute(name);
    else element.setAttribute(name, kept);
  };
  for (const element of Array.from(document.querySelectorAll("*"))) {
    for (const name of ["href", "xlink:href", "action", "formaction", "src", "poster", "background"])
      keep(element, name, name === "src" && element.localName === "img");
    element.removeAttribute("srcset");
    if (element.hasAttribute("target") || (element.localName === "a" && element.hasAttribute("href"))) {
      element.setAttribute("target", "_blank");
      element.setAttribute("rel", "noopener noreferrer");
    }
  }
  const style = document.createElement("style");
  style.textContent = "html,body{max-width:100%;}body{margin:0 auto;}img,video,iframe,table,pre{max-width:100%;}";
  (document.head ?? document.documentElement).appendChild(style);
  return `<!DOCTYPE html>\n${document.documentElement.outerHTML}`;
}

describe("the cleaned copy beside DOMPurify's", () => {
  // Hostile pages (handlers, script links, namespace confusion, markup hidden
  // in raw text, comments and attribute values) beside ordinary ones.
  it.each([
    [
      "handlers and script links",
      `<div onclick="alert(1)" ONMOUSEOVER="x">a</div><a href="JAVASCRIPT:alert(1)">b</a>
      <a href="java\tscript:alert(1)">c</a><a href=" javascript:alert(1)">d</a><a href="data:text/html,<script>alert(1)</script>">e</a>
      <a href="vbscript:x">f</a><img src="x" onerror="alert(1)"><body onload="alert(1)"><a href="tel:123">g</a>`,
    ],
    [
      "scripts, frames, objects and forms",
      `<script>parent.document.title = "owned"</script><noscript><p>no</p></noscript>
      <iframe src="https://evil.example"><p>in</p></iframe><object data="x"><p id="fallback">kept</p></object><embed src="x">
      <form action="javascript:alert(1)"><input name="q" formaction="javascript:alert(2)"><button>go</button></form>
      <template><img src=x onerror=alert(1)></template><portal src="x"></portal>`,
    ],
    [
      "svg",
      `<svg viewBox="0 0 10 10"><use href="data:image/svg+xml,<svg id='x'/>#x"></use><use xlink:href="#a"></use>
      <a href="javascript:alert(1)"><circle r="4"/></a><a xlink:href="/local"><rect width="2"/></a>
      <animate attributeName="href" values="javascript:alert(1)"/><set attributeName="onmouseover" to="alert(1)"/>
      <foreignObject><iframe src="x"></iframe><p>html</p></foreignObject><desc><p>para</p></desc>
      <image href="/pic.png"/><linearGradient id="g"><stop offset="0"/></linearGradient><script>alert(1)</script></svg>`,
    ],
    [
      "namespace confusion",
      `<svg></p><style><a id="</style><img src=1 onerror=alert(1)>"></style></svg>
      <math><mtext><table><mglyph><style><img src=x onerror=alert(1)></style></mglyph></table></mtext></math>
      <math><mi><svg><style><img src=x onerror=alert(2)></style></svg></mi></math>
      <svg><title><img src=x onerror=alert(3)></title></svg><form><math><mtext></form><form><mglyph><style></math><img src onerror=alert(4)>`,
    ],
    [
      "raw text, comments and attribute values",
      `<!-- <img src=x onerror=alert(1)> --><p title="--><img src=x onerror=alert(1)>">t</p>
      <p class="</style><img src=x>">u</p><noembed><img title="</noembed><img src onerror=alert(1)>"></noembed>
      <xmp><img src=x onerror=alert(1)></xmp><style>p { color: red }</style><style><img src=x></style>
      <textarea><img src=x onerror=alert(1)></textarea><title><img src=x></title><p data-x="1" aria-label=" kept ">v</p>`,
    ],
    [
      "an ordinary article",
      `<header class="masthead"><nav><a href="/">Home</a> <a href="../world/" target="_self">World</a></nav></header>
      <main><article><h1>Harbour works</h1><time datetime="2024-05-01">1 May</time>
      <figure><picture><source srcset="/a.webp 1x" type="image/webp"><img src="img/a.png" alt="Pier" width="600" loading="lazy"></picture>
      <figcaption>The pier</figcaption></figure><p style="margin: 1em 0" class="body">Text with <b>bold</b>, <a href="#notes">notes</a>
      and <a href="mailto:desk@publisher.example">mail</a>.</p><table><thead><tr><th colspan="2">Tide</th></tr></thead>
      <tbody><tr><td>High</td><td>06:10</td></tr></tbody></table><video src="/v.mp4" poster="/p.jpg" controls></video>
      <ul><li><a href="https://other.example/x?y=1">Other</a></li></ul><blockquote cite="/source">Quote</blockquote>
      <img src="data:image/png;base64,AAAA"><img src="data:image/svg+xml,<svg/>"><details open><summary>More</summary><p>Hidden</p></details>
      <input type="checkbox" checked disabled><select><option selected>One</option></select></article></main>
      <custom-widget data-id="7"><span>widget text</span></custom-widget>`,
    ],
  ])("is the same for %s", (_, body) => {
    const html = `<!doctype html><html lang="en"><head><title>Story</title><meta charset="utf-8"><base href="https://evil.example/">
      <link rel="stylesheet" href="/site.css"><meta http-equiv="refresh" content="0;url=javascript:alert(1)"></head>
      <body>${body}<p>${filler}</p></body></html>`;
    expect(cleanArticleHtml(html, finalUrl)).toBe(purifiedCopy(html, finalUrl));
  });
});
