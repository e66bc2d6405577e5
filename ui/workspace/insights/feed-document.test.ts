// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { feedNotSupported, feedNotXml, parseFeedDocument } from "./feed-document";

const feedUrl = "https://news.example/feed";
const rssItems = (
  count: number,
  item = (i: number) => `<item><title>T${i}</title><link>https://a.example/${i}</link></item>`,
) =>
  `<rss version="2.0"><channel><title>Chan</title><link>https://a.example</link>${Array.from({ length: count }, (_, i) => item(i)).join("")}</channel></rss>`;

describe("parseFeedDocument", () => {
  it.each([
    ["not XML", "<rss><channel>", feedNotXml],
    ["an HTML page", "<html><body><p>hi</p></body></html>", feedNotSupported],
  ])("refuses %s", (_, text, message) => {
    expect(() => parseFeedDocument(text, feedUrl)).toThrow(message);
  });

  it("reads RDF items that sit beside the channel, at most 12", () => {
    const items = Array.from(
      { length: 14 },
      (_, i) =>
        `<item rdf:about="x${i}"><title>R${i}</title><link>https://r.example/${i}</link><dc:date>2024-05-0${(i % 9) + 1}T10:00:00Z</dc:date></item>`,
    ).join("");
    const text = `<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#" xmlns="http://purl.org/rss/1.0/"
      xmlns:dc="http://purl.org/dc/elements/1.1/"><channel><title>RDF</title><link>https://r.example</link></channel>${items}</rdf:RDF>`;
    const parsed = parseFeedDocument(text, feedUrl);
    expect(parsed.title).toBe("RDF");
    expect(parsed.articles).toHaveLength(12);
    expect(parsed.articles[0]).toMatchObject({
      title: "R0",
      link: "https://r.example/0",
      publishedAt: "2024-05-01T10:00:00.000Z",
    });
  });

  it("drops items without any link, reads only the first 12 items, and builds ids from what is there", () => {
    const parsed = parseFeedDocument(
      rssItems(20, (i) =>
        i === 1
          ? "<item><title>No link</title></item>"
          : i === 2
            ? "<item><guid>urn:g2</guid><title>Guid only</title></item>"
            : `<item><title>T${i}</title><link>https://a.example/${i}</link>${i === 3 ? "<pubDate>Tue, 07 May 2024 08:00:00 GMT</pubDate>" : ""}</item>`,
      ),
      feedUrl,
    );
    expect(parsed.articles.map((article) => article.title)).toEqual([
      "T0",
      "Guid only",
      ...Array.from({ length: 9 }, (_, i) => `T${i + 3}`),
    ]);
    expect(parsed.articles.map((article) => article.id).slice(0, 3)).toEqual([
      `${feedUrl}:https://a.example/0:${feedUrl}#0`,
      "urn:g2",
      `${feedUrl}:https://a.example/3:2024-05-07T08:00:00.000Z`,
    ]);
    expect(parsed.articles[1]!.link).toBe("urn:g2");
    expect(parsed.articles.every((article) => article.feedUrl === feedUrl && article.feedTitle === "Chan")).toBe(true);
  });

  it.each([
    ["escaped markup", "&lt;p&gt;Hello   &amp;amp; &lt;b&gt;world&lt;/b&gt;&lt;/p&gt;", "Hello & world"],
    ["literal markup in CDATA", "<![CDATA[<div>One<br/>\n\n  two <img src=x onerror=alert(1)></div>]]>", "One two"],
    ["plain text with runs of space", "  a \n\t b  ", "a b"],
  ])("reads a summary holding %s as plain text", (_, description, summary) => {
    const parsed = parseFeedDocument(
      rssItems(
        1,
        () => `<item><title>S</title><link>https://s.example</link><description>${description}</description></item>`,
      ),
      feedUrl,
    );
    expect(parsed.articles[0]!.summary).toBe(summary);
  });

  it("reads Atom: the alternate link, the author's name, content as text", () => {
    const text = `<feed xmlns="http://www.w3.org/2005/Atom"><title>Atom</title><subtitle>Sub</subtitle>
      <link rel="self" href="https://atom.example/feed.xml"/><link href="https://atom.example/"/>
      <entry><title>E1</title><link rel="enclosure" href="https://atom.example/e1.mp3"/><link rel="alternate" href=" https://atom.example/e1 "/>
        <id>tag:e1</id><updated>2024-03-02T00:00:00+01:00</updated><author><name>Ann</name></author><content type="html">&lt;p&gt;Body&lt;/p&gt;</content></entry>
      <entry><title>No link</title></entry>
      <entry><link rel="related" href="https://atom.example/e3"/></entry></feed>`;
    const parsed = parseFeedDocument(text, feedUrl);
    expect(parsed).toMatchObject({ title: "Atom", siteUrl: "https://atom.example/", description: "Sub" });
    expect(parsed.articles).toEqual([
      expect.objectContaining({
        id: "tag:e1",
        link: "https://atom.example/e1",
        publishedAt: "2024-03-01T23:00:00.000Z",
        author: "Ann",
        summary: "Body",
      }),
      expect.objectContaining({
        title: "Untitled article",
        link: "https://atom.example/e3",
        author: null,
        summary: "",
      }),
    ]);
  });

  it.each([
    ["the fallback title", "  Mine ", "Mine"],
    ["the host without www", undefined, "titles.example"],
  ])("names an untitled feed after %s", (_, fallback, title) => {
    const text = "<rss><channel><item><link>https://t.example/1</link></item></channel></rss>";
    expect(parseFeedDocument(text, "https://www.titles.example/rss", fallback).title).toBe(title);
  });

  it("matches prefixed names in either direction", () => {
    const text = `<rss xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:content="http://purl.org/rss/1.0/modules/content/"><channel>
      <item><title>P</title><link>https://p.example</link><dc:creator>Bo</dc:creator><dc:date>2024-01-02</dc:date>
      <content:encoded>&lt;em&gt;Rich&lt;/em&gt;</content:encoded></item></channel></rss>`;
    expect(parseFeedDocument(text, feedUrl).articles[0]).toMatchObject({
      author: "Bo",
      summary: "Rich",
      publishedAt: "2024-01-02T00:00:00.000Z",
    });
  });
});
