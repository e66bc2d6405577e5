// @vitest-environment jsdom
// What reaches the page from a crafted document: no script, no handler and no
// javascript: link survives extraction and sanitising.
import { describe, expect, it } from "vitest";
import { sanitizeHtml } from "../../components/sanitize-html";
import { docxFile, odtFile } from "../testing/document-fixtures";
import { renderDocxPreview, renderMarkdownPreview, renderOdtPreview } from "./document-extraction";

function assertInert(html: string): void {
  const root = document.createElement("div");
  root.innerHTML = html;
  expect(root.querySelectorAll("script, iframe, object, embed")).toHaveLength(0);
  for (const element of root.querySelectorAll("*")) {
    for (const attribute of element.attributes) {
      expect(attribute.name.startsWith("on"), `${element.tagName} ${attribute.name}`).toBe(false);
      expect(/^\s*javascript:/i.test(attribute.value), `${element.tagName} ${attribute.name}`).toBe(false);
    }
  }
}

describe("preview injection", () => {
  it.each([
    [
      "ODT text holding an escaped image tag",
      async () => {
        const file = await odtFile('<text:p>&lt;img src=x onerror="alert(1)"&gt;</text:p>');
        const html = await renderOdtPreview(new Uint8Array(await file.arrayBuffer()));
        // The markup stays text: escaped before it was wrapped in a paragraph.
        expect(html).toBe("<p>&lt;img src=x onerror=&quot;alert(1)&quot;&gt;</p>");
        return html;
      },
    ],
    [
      "Markdown with a raw script and handler",
      async () =>
        renderMarkdownPreview(
          '# T\n<script>alert(1)</script>\n<img src="x" onerror="alert(2)">\n[x](javascript:alert(3))',
        ),
    ],
    [
      "a Word file with a javascript: link",
      async () => {
        const file = await docxFile(["Intro"], { text: "Click", url: "javascript:alert(1)" });
        return renderDocxPreview(new Uint8Array(await file.arrayBuffer()));
      },
    ],
  ])("%s is inert", async (_name, render) => {
    const html = sanitizeHtml(await render());
    assertInert(html);
  });
});
