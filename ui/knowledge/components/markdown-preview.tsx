// The rendered side of the Markdown editor: GitHub-flavoured Markdown with every
// single line break kept. Raw HTML in a note is shown as text, never rendered,
// except the <u>…</u> pairs the Underline tool writes;
// links open in the user's browser through the link command, never in the
// window; task boxes can be ticked without changing the note. Remote images
// stay unloaded, their alternative text in their place, until the user asks
// for them on this note (`imagesKey`; without one, for this preview only).
import { Suspense, lazy, useCallback, useLayoutEffect, useMemo, useState, type ReactNode } from "react";
import ReactMarkdown, { type Components } from "react-markdown";
import remarkBreaks from "remark-breaks";
import remarkGfm from "remark-gfm";
import { openExternalUrl } from "../../bridge";
import { useRemoteImageConsent } from "../stores/remote-image-consent";
import { RemoteImagesNotice } from "./remote-images-notice";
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

const isRemote = (src: string) => /^(?:https?:|\/\/)/i.test(src.replace(/[\u0000-\u0020\u007f]/g, ""));

// Reports itself before the frame is painted, so the notice shows with it.
function HeldBackImage({ alt, onHeld }: { alt: string; onHeld: () => void }) {
  useLayoutEffect(onHeld, [onHeld]);
  return <span className="rounded border border-dashed border-line px-1 text-fg-muted">{alt || "Remote image"}</span>;
}

export function MarkdownPreview({
  value,
  isDarkTheme,
  imagesKey,
}: {
  value: string;
  isDarkTheme: boolean;
  imagesKey?: string;
}) {
  const allowedForItem = useRemoteImageConsent((state) => (imagesKey ? Boolean(state.allowed[imagesKey]) : false));
  const allow = useRemoteImageConsent((state) => state.allow);
  const [allowedHere, setAllowedHere] = useState(false);
  // The text whose rendering held an image back; another text shows the
  // notice only once one of its own images reports.
  const shown = `${imagesKey ?? ""}\u0000${value}`;
  const [heldIn, setHeldIn] = useState<string | null>(null);
  const held = heldIn === shown;
  const allowed = allowedForItem || allowedHere;
  const markHeld = useCallback(() => setHeldIn(shown), [shown]);
  // The renderers keep their identity between renders: a new `img` function
  // would remount every held-back image, whose report would render again.
  const components = useMemo<Components>(
    () => ({
      img: ({ src, alt }) => {
        const source = typeof src === "string" ? src : "";
        if (!allowed && isRemote(source)) return <HeldBackImage alt={alt ?? ""} onHeld={markHeld} />;
        return <img src={source} alt={alt ?? ""} />;
      },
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
      input: ({ type, checked }) =>
        type === "checkbox" ? <input type="checkbox" defaultChecked={Boolean(checked)} /> : null,
      code: ({ className, children }) => {
        const language = /language-([\w-]+)/.exec(className ?? "")?.[1];
        const text = textOf(children);
        if (!language && !text.includes("\n")) return <code>{children}</code>;
        return (
          <Suspense
            fallback={
              <pre>
                <code>{text}</code>
              </pre>
            }
          >
            <MarkdownCodeBlock code={text.replace(/\n$/, "")} language={language ?? "text"} isDarkTheme={isDarkTheme} />
          </Suspense>
        );
      },
      pre: ({ children }) => <>{children}</>,
    }),
    [allowed, isDarkTheme, markHeld],
  );
  return (
    <div className="knowledge-markdown text-sm leading-6 text-fg">
      {held && !allowed && <RemoteImagesNotice onShow={() => (imagesKey ? allow(imagesKey) : setAllowedHere(true))} />}
      <ReactMarkdown remarkPlugins={[remarkGfm, remarkBreaks, remarkUnderline]} components={components}>
        {value.trim() ? value : "_Start writing to see the preview._"}
      </ReactMarkdown>
    </div>
  );
}
