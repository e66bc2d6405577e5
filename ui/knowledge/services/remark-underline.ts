// Underline in notes: the editor's Underline tool wraps text in <u>…</u>, and
// raw HTML in a note is otherwise shown as text, never rendered. This remark
// step turns exactly a "<u>" and a later "</u>" among the same inline siblings
// into an underline element around what lies between; any other HTML, and an
// unmatched tag, stays literal text.
interface MarkdownNode {
  type: string;
  value?: string;
  children?: MarkdownNode[];
  data?: { hName?: string };
}

const isTag = (node: MarkdownNode, tag: string) => node.type === "html" && node.value?.trim().toLowerCase() === tag;

function underlineChildren(children: MarkdownNode[]): MarkdownNode[] {
  const result: MarkdownNode[] = [];
  for (let index = 0; index < children.length; index += 1) {
    const node = children[index]!;
    if (isTag(node, "<u>")) {
      const close = children.findIndex((candidate, at) => at > index && isTag(candidate, "</u>"));
      if (close > index) {
        result.push({
          type: "underline",
          data: { hName: "u" },
          children: underlineChildren(children.slice(index + 1, close)),
        });
        index = close;
        continue;
      }
    }
    result.push(node.children ? { ...node, children: underlineChildren(node.children) } : node);
  }
  return result;
}

export function remarkUnderline() {
  return (tree: MarkdownNode) => {
    if (tree.children) tree.children = underlineChildren(tree.children);
  };
}
