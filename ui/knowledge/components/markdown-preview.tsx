// The rendered side of the Markdown editor: GitHub-flavoured Markdown with every
// single line break kept. Raw HTML in a note is shown as text, never rendered,
// except the <u>…</u> pairs the Underline tool writes;
// links open in the user's browser through the link command, never in the
// window; task boxes can be ticked without changing the note.
import { Suspense, lazy, type ReactNode } from "react";
import ReactMarkdown, { type Components } from "react-markdown";
import remarkBreaks from "remark-breaks";
import remarkGfm from "remark-gfm";
import { openExternalUrl } from "../../bridge";
import { remarkUnderline } from "../services/remark-underline";

const MarkdownCodeBlock = lazy(() => import("./markdown-code-block"));

function textOf(children: ReactNode): string {
  if (typeof children === "string") return children;
  if (Array.isArray(children)) return children.map(textOf).join("");
  return "";
}

export function openPreviewLink(href: string | undefined): void {
  if (href && /^(https?:|mailto:)/i.test(href)) void openExternalUrl(href).catch(() => undefined);
}

export function MarkdownPreview({ value, isDarkTheme }: { value: string; isDarkTheme: boolean }) {
  const components: Components = {
    a: ({ href, children }) => (
      <a
        href={href}
        onClick={(event) => {
          event.preventDefault();
          openPreviewLink(href);
        }}
      >
        {children}
      </a>
    ),
    input: ({ type, checked }) => (type === "checkbox" ? <input type="checkbox" defaultChecked={Boolean(checked)} /> : null),
    code: ({ className, children }) => {
      const language = /language-([\w-]+)/.exec(className ?? "")?.[1];
      const text = textOf(children);
      if (!language && !text.includes("\n")) return <code>{children}</code>;
      return (
        <Suspense fallback={<pre><code>{text}</code></pre>}>
          <MarkdownCodeBlock code={text.replace(/\n$/, "")} language={language ?? "text"} isDarkTheme={isDarkTheme} />
        </Suspense>
      );
    },
    pre: ({ children }) => <>{children}</>,
  };
  return (
    <div className="knowledge-markdown text-sm leading-6 text-fg">
      <ReactMarkdown remarkPlugins={[remarkGfm, remarkBreaks, remarkUnderline]} components={components}>
        {value.trim() ? value : "_Start writing to see the preview._"}
      </ReactMarkdown>
    </div>
  );
}
