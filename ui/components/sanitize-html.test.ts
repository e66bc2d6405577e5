// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { sanitizeHtml } from "./sanitize-html";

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
    expect(sanitizeHtml(html)).toBe(html.replace("<a ", '<a ').replace(">x", ' rel="noopener noreferrer">x'));
  });

  it("keeps inline pictures", () => {
    expect(sanitizeHtml('<img src="data:image/png;base64,AAAA">')).toBe('<img src="data:image/png;base64,AAAA">');
  });
});
