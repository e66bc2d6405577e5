// @vitest-environment jsdom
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
    const html = cleanArticleHtml(`<html><head><title>${"t".repeat(300)}</title></head><body>${body}</body></html>`, finalUrl);
    expect(html === null ? false : html.startsWith("<!DOCTYPE html>\n<html>")).toBe(copied);
  });

  it("leaves no script, handler, frame, form or script link", () => {
    const document = cleaned(`
      <script>parent.document.title = "owned"; window.webkit.messageHandlers.ipc.postMessage("x")</script>
      <a id="upper" href="JAVASCRIPT:alert(1)">a</a><a id="tab" href="java\tscript:alert(1)">b</a>
      <a id="data" href="data:text/html,<script>alert(1)</script>">c</a>
      <div id="click" onclick="alert(1)" onmouseover="alert(2)">d</div>
      <svg><use href="data:image/svg+xml,<svg id='x'/>#x"></use></svg>
      <iframe src="https://evil.example"></iframe><object data="x"></object><embed src="x">
      <form action="javascript:alert(1)"><input name="q"><button formaction="javascript:alert(2)">go</button></form>`,
    '<meta http-equiv="refresh" content="0;url=javascript:alert(1)"><base href="https://evil.example/">');
    expect(document.querySelectorAll("script, iframe, object, embed, form, meta, base")).toHaveLength(0);
    for (const element of Array.from(document.querySelectorAll("*"))) {
      for (const attribute of Array.from(element.attributes)) {
        expect(attribute.name.startsWith("on"), `${element.nodeName} ${attribute.name}`).toBe(false);
        expect(attribute.value.replace(/\s/g, "").toLowerCase()).not.toMatch(/^(javascript|data:text)/);
      }
    }
    expect(["upper", "tab", "data"].map((id) => document.getElementById(id)?.hasAttribute("href"))).toEqual([false, false, false]);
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
    const document = cleaned(`<a id="rel" href="../related.html" target="_self">r</a><a id="root" href="/about">x</a>
      <img id="pic" src="img/tide.png" style="border: 1px solid red"><img id="inline" src="data:image/png;base64,AAAA">
      <p id="styled" style="color: navy">styled</p>`, "<style>p { font-family: serif; }</style>");
    expect(document.getElementById("rel")?.getAttribute("href")).toBe("https://publisher.example/news/related.html");
    expect(document.getElementById("root")?.getAttribute("href")).toBe("https://publisher.example/about");
    expect([...document.querySelectorAll("a")].map((link) => link.getAttribute("target"))).toEqual(["_blank", "_blank"]);
    expect(document.getElementById("pic")?.getAttribute("src")).toBe("https://publisher.example/news/2024/img/tide.png");
    expect(document.getElementById("inline")?.getAttribute("src")).toBe("data:image/png;base64,AAAA");
    expect(document.getElementById("styled")?.getAttribute("style")).toBe("color: navy");
    const styles = [...document.querySelectorAll("head style")].map((style) => style.textContent);
    expect(styles[0]).toContain("font-family: serif");
    expect(styles.at(-1)).toContain("max-width:100%");
  });
});

describe("articleTitleFromHtml", () => {
  it.each([
    ['<meta property="og:title" content=" Open  Graph "><meta name="twitter:title" content="Bird"><title>T</title>', "Open Graph"],
    ['<meta name="twitter:title" content="Bird"><title>T</title>', "Bird"],
    ["<title>Page</title><body><main><h1> Main  heading </h1></main></body>", "Main heading"],
    ["<title> Only \n title </title>", "Only title"],
    ["<body></body>", null],
  ])("reads %j", (html, title) => {
    expect(articleTitleFromHtml(html)).toBe(title);
  });
});
