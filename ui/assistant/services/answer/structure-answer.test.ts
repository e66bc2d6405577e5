// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { normalizeMarkdown } from "./normalize-markdown";
import { insertStreamingCursor, renderAnswerMarkdown, streamingCursorHtml } from "./render-answer";
import { getStructuredAnswer, structureAnswer, withStructuredAnswer, type AnswerBlock } from "./structure-answer";

const md = (markdown: string): AnswerBlock => ({ type: "markdown", markdown });

describe("structureAnswer", () => {
  it.each<[string, string, AnswerBlock[]]>([
    [
      "a labelled line",
      "Insight: Costs are rising.",
      [{ type: "insight", title: "Insight", markdown: "Costs are rising." }],
    ],
    [
      "a lone label taking the next paragraph",
      "Warning:\n\nThe crane is blocked.",
      [{ type: "warning", title: "Warning", markdown: "The crane is blocked." }],
    ],
    [
      "a bold label",
      "**Recommendation:** Hire now.",
      [{ type: "recommendation", title: "Recommendation", markdown: "Hire now." }],
    ],
    [
      "a bold label with the colon after it",
      "**example**: Berth 4.",
      [{ type: "example", title: "Example", markdown: "Berth 4." }],
    ],
    [
      "a heading label",
      "## Warning\nKeep the slip closed.",
      [{ type: "warning", title: "Warning", markdown: "Keep the slip closed." }],
    ],
    ["a heading whose first word only starts with a label", "## Insights for Q3", [md("## Insights for Q3")]],
    [
      "a lone label followed by another label",
      "Warning:\n\nInsight: Fine.",
      [
        { type: "warning", title: "Warning", markdown: "" },
        { type: "insight", title: "Insight", markdown: "Fine." },
      ],
    ],
    ["neighbouring Markdown paragraphs merged", "First part.\n\nSecond part.", [md("First part.\n\nSecond part.")]],
    ["a fence kept whole across blank lines", "```\na\n\nb\n```", [md("```\na\n\nb\n```")]],
    ["only reasoning", "<think>Weighing it.</think>", [md("_No response returned._")]],
    ["follow-ups left out", "Done.|||FOLLOWUPS|||Why?|||How?|||When?", [md("Done.")]],
  ])("structures %s", (_name, content, blocks) => {
    expect(structureAnswer(content).answerBlocks).toEqual(blocks);
  });

  it("keeps reasoning apart and leaves it out when there is none", () => {
    expect(structureAnswer("<think>Weighing it.</think>Ship it.")).toEqual({
      version: 1,
      answerBlocks: [md("Ship it.")],
      reasoningBlocks: [md("Weighing it.")],
    });
    expect(structureAnswer("Ship it.")).not.toHaveProperty("reasoningBlocks");
  });

  it("computes a missing structure for assistant messages only and keeps a stored one", () => {
    const base = { id: "m", content: "Insight: Up.", createdAt: "2026-01-01T00:00:00Z" };
    const stored = { version: 1, answerBlocks: [md("Stored.")] };
    expect(getStructuredAnswer({ ...base, role: "user" })).toBeNull();
    expect(getStructuredAnswer({ ...base, role: "assistant", structuredContent: stored })).toBe(stored);
    expect(
      getStructuredAnswer({ ...base, role: "assistant", structuredContent: { version: 2 } })?.answerBlocks[0]?.type,
    ).toBe("insight");
    expect(withStructuredAnswer({ ...base, role: "assistant" }).structuredContent).toEqual(
      structureAnswer("Insight: Up."),
    );
    expect(withStructuredAnswer({ ...base, role: "user" })).not.toHaveProperty("structuredContent");
  });
});

describe("normalizeMarkdown", () => {
  const longA = "The first sentence runs on for quite a while to describe the berth booking change in full detail.";
  const longB = "The second sentence is just as long and explains why the harbour office wants it before the summer.";
  it.each([
    [
      "an inline enumeration",
      "We can (a) cut scope, (b) add staff, or (c) delay.",
      "We can\n\n- cut scope\n- add staff\n- delay",
    ],
    [
      "four short sentences",
      "Book early. Pay online. Arrive by noon. Leave by ten.",
      "- Book early.\n- Pay online.\n- Arrive by noon.\n- Leave by ten.",
    ],
    [
      "three sentences with a cue",
      "Options include three paths. Wait. Build.",
      "- Options include three paths.\n- Wait.\n- Build.",
    ],
    ["three sentences without a cue", "It rained. We waited. Then we left.", "It rained. We waited.\n\nThen we left."],
    ["two short sentences", "Costs rose. Sales fell.", "Costs rose. Sales fell."],
    ["two long sentences", `${longA} ${longB}`, `${longA}\n\n${longB}`],
    ["a semicolon list", "crane repair; new slips; fuel dock.", "- crane repair\n- new slips\n- fuel dock"],
    ["a leading label", "Next steps: call the office.", "**Next Steps**\n\ncall the office."],
    [
      "an example label",
      "Examples: a berth at noon; a slip at dawn; a dock at dusk.",
      "> **Examples.** - a berth at noon - a slip at dawn - a dock at dusk",
    ],
    [
      "headings inside a run of lines",
      "Launch plan\nOpen the slips.\nSafety checks:\nTest the crane.",
      "### Launch plan\n\nOpen the slips.\n\n### Safety checks\n\nTest the crane.",
    ],
    ["a Markdown list", "- one\n- two", "- one\n- two"],
    [
      "a fence between prose",
      "Run it:\n\n```sh\nmake  build\n```\n\nDone now.",
      "Run it:\n\n```sh\nmake  build\n```\n\nDone now.",
    ],
    ["capital words are no heading", "NEXT STEPS NOW\nCall.\nWrite.", "NEXT STEPS NOW Call. Write."],
    ["empty text", "  \n ", ""],
  ])("reshapes %s", (_name, text, expected) => {
    expect(normalizeMarkdown(text)).toBe(expected);
  });
});

describe("renderAnswerMarkdown", () => {
  const citations = ["https://a.example/one", 'https://b.example/two?x=1&y="2"'];
  it("links a citation that exists and leaves others and Markdown links alone", () => {
    const html = renderAnswerMarkdown("See [2], [3] and [1](https://c.example).", { citations });
    expect(html).toContain('<a href="https://b.example/two?x=1&amp;y=&quot;2&quot;"');
    expect(html).toMatch(/>2<\/a>/);
    expect(html).toContain("[3]");
    expect(html).toContain('<a href="https://c.example" rel="noopener noreferrer">1</a>');
    expect(html).not.toContain("target=");
  });

  it.each([
    ["a script link", "[x](javascript:alert(1))", "<p><a>x</a></p>"],
    ["a data link", '<a href="data:text/html,<script>alert(1)</script>">x</a>', "<p><a>x</a></p>"],
    [
      "a remote image",
      "![chart](https://tracker.example/p.png?d=secret)",
      '<p><a href="https://tracker.example/p.png?d=secret" rel="noopener noreferrer">chart</a></p>',
    ],
    ["an img element with a handler", "<img src=x onerror=alert(1)>", '<a href="x" rel="noopener noreferrer">x</a>'],
    ["an inline picture", "![p](data:image/png;base64,AAAA)", "<p><span>p</span></p>"],
    [
      "a toggle handler",
      "<details open ontoggle=alert(1)><summary>s</summary></details>",
      '<details open=""><summary>s</summary></details>',
    ],
    ["an SVG animation", '<svg><animate onbegin="alert(1)" attributeName="x"/></svg>', "<p></p>"],
    ["a style sheet", "<style>p{color:red}</style>text", "text"],
    ["a remote video poster", '<video poster="https://tracker.example/p.png"></video>', "<p><video></video></p>"],
  ])("renders %s safely", (_name, markdown, expected) => {
    expect(renderAnswerMarkdown(markdown).trim()).toBe(expected);
  });
});

describe("insertStreamingCursor", () => {
  const cursor = streamingCursorHtml;
  it.each([
    ["empty HTML", "", cursor],
    ["the last paragraph", "<p>a</p><p>b</p>", `<p>a</p><p>b${cursor}</p>`],
    ["the last list item inside a list", "<ul><li>a</li><li>b</li></ul>", `<ul><li>a</li><li>b${cursor}</li></ul>`],
    ["before trailing breaks", "<p>a<br><br></p>", `<p>a${cursor}<br><br></p>`],
    ["a quote without paragraphs", "<blockquote>q</blockquote>", `<blockquote>q${cursor}</blockquote>`],
    ["the end of bare text", "text", `text${cursor}`],
  ])("places the cursor in %s", (_name, html, expected) => {
    expect(insertStreamingCursor(html)).toBe(expected);
  });
});
