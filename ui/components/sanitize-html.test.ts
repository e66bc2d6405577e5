// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { sanitizeHtml, sanitizeHtmlWithoutRemote } from "./sanitize-html";

describe("sanitizeHtml", () => {
  it.each([
    ["script", "<p>a</p><script>alert(1)</script>", "<p>a</p>"],
    ["handler", '<img src="x.png" onerror="alert(1)">', '<img src="x.png">'],
    ["javascript link", '<a href="javascript:alert(1)">x</a>', "<a>x</a>"],
    ["javascript with spaces", '<a href=" java\tscript:alert(1)">x</a>', "<a>x</a>"],
    ["data link", '<a href="data:text/html,<b>x</b>">x</a>', "<a>x</a>"],
    ["protocol-relative", '<a href="//evil.example/x">x</a>', "<a>x</a>"],
    ["iframe", '<iframe src="https://x.example"></iframe>', ""],
    ["style", '<p style="background:url(x)">a</p>', "<p>a</p>"],
  ])("removes a %s", (_name, html, expected) => {
    expect(sanitizeHtml(html)).toBe(expected);
  });

  it.each([
    ["https", '<a href="https://example.com/a">x</a>'],
    ["mailto", '<a href="mailto:a@example.com">x</a>'],
    ["relative", '<a href="#section">x</a>'],
  ])("keeps a %s link", (_name, html) => {
    expect(sanitizeHtml(html)).toBe(html.replace("<a ", "<a ").replace(">x", ' rel="noopener noreferrer">x'));
  });

  it("keeps inline pictures", () => {
    expect(sanitizeHtml('<img src="data:image/png;base64,AAAA">')).toBe('<img src="data:image/png;base64,AAAA">');
  });
});

describe("sanitizeHtmlWithoutRemote", () => {
  it.each([
    ["image", '<p>a</p><img src="https://tracker.example/p.png" alt="chart">', '<p>a</p><img alt="chart">', 1],
    ["plain http image", '<img src="http://tracker.example/p.png">', "<img>", 1],
    ["video poster", '<video poster="https://tracker.example/p.png"></video>', "<video></video>", 1],
    ["table background", '<table background="https://tracker.example/p.png"></table>', "<table></table>", 1],
    ["inline picture", '<img src="data:image/png;base64,AAAA">', '<img src="data:image/png;base64,AAAA">', 0],
    ["relative picture", '<img src="pictures/a.png">', '<img src="pictures/a.png">', 0],
  ])("leaves out a remote %s and counts it", (_name, html, expected, count) => {
    expect(sanitizeHtmlWithoutRemote(html)).toEqual({ html: expected, blockedRemote: count });
  });

  it("leaves links alone and does not change sanitizeHtml", () => {
    expect(sanitizeHtmlWithoutRemote('<a href="https://example.com">x</a>').html).toBe(
      '<a href="https://example.com" rel="noopener noreferrer">x</a>',
    );
    expect(sanitizeHtml('<img src="https://example.com/p.png">')).toBe('<img src="https://example.com/p.png">');
  });
});
