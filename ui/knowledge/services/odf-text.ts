// The paragraphs of OpenDocument XML: each outermost `text:p` or `text:h`
// element, read as its inner text with every tag inside it standing for a
// space, whitespace-normalised; empty paragraphs are dropped. A collector is
// fed the parser's events by a reader that also looks at what surrounds the
// paragraphs (pages, tables, cells).
import { normalizeSpaces, readXml, type XmlVisitor } from "./office-xml";

export function isOdfParagraph(name: string): boolean {
  return name === "text:p" || name === "text:h";
}

export class OdfParagraphCollector implements Required<XmlVisitor> {
  private depth = 0;
  private buffer = "";

  // `onParagraph` gets each non-empty paragraph text, with its element's name
  // and attributes.
  constructor(
    private readonly onParagraph: (text: string, name: string, attributes: Readonly<Record<string, string>>) => void,
  ) {}

  private name = "";
  private attributes: Readonly<Record<string, string>> = {};

  open(name: string, attributes: Readonly<Record<string, string>>): void {
    if (this.depth > 0) {
      this.depth += 1;
      this.buffer += " ";
    } else if (isOdfParagraph(name)) {
      this.depth = 1;
      this.buffer = "";
      this.name = name;
      this.attributes = attributes;
    }
  }

  close(): void {
    if (this.depth === 0) return;
    this.depth -= 1;
    if (this.depth > 0) {
      this.buffer += " ";
      return;
    }
    const text = normalizeSpaces(this.buffer);
    this.buffer = "";
    if (text) this.onParagraph(text, this.name, this.attributes);
  }

  text(text: string): void {
    if (this.depth > 0) this.buffer += text;
  }
}

// The paragraph texts of an XML text, in document order.
export function odfParagraphs(xml: string): string[] {
  const texts: string[] = [];
  readXml(xml, new OdfParagraphCollector((text) => texts.push(text)));
  return texts;
}
