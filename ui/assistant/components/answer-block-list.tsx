// An answer's blocks one under the other: Markdown in a prose container, the
// call-outs in framed boxes with their title in small capitals. Every link is
// caught here and handed to `onOpenLink`; the window itself never follows one.
import { memo, useMemo, type MouseEvent } from "react";
import { openExternalUrl } from "../../bridge";
import { cx } from "../../components";
import { insertStreamingCursor, renderAnswerMarkdown } from "../services/answer/render-answer";
import type { AnswerBlock, AnswerBlockType } from "../services/answer/structure-answer";

export type AnswerDensity = "comfortable" | "compact";

const frames: Record<Exclude<AnswerBlockType, "markdown">, string> = {
  example: "border-line bg-surface-muted/40",
  insight: "border-accent/50 bg-accent/5",
  warning: "border-amber-500/60 bg-amber-500/5",
  recommendation: "border-emerald-600/50 bg-emerald-600/5",
};

// Web links go to the user's browser; anything else in an answer does nothing.
export function openAnswerLink(href: string): void {
  if (/^https?:\/\//i.test(href.trim())) void openExternalUrl(href.trim()).catch(() => undefined);
}

function catchLinks(onOpenLink: (href: string) => void) {
  return (event: MouseEvent<HTMLElement>) => {
    const link = (event.target as Element).closest?.("a");
    if (!link || !event.currentTarget.contains(link)) return;
    event.preventDefault();
    const href = link.getAttribute("href");
    if (href && event.type === "click") onOpenLink(href);
  };
}

export interface AnswerBlockListProps {
  blocks: readonly AnswerBlock[];
  citations?: readonly string[];
  density?: AnswerDensity;
  injectStreamingCursorIntoLastBlock?: boolean;
  onOpenLink?: (href: string) => void;
}

export const AnswerBlockList = memo(function AnswerBlockList({
  blocks,
  citations = [],
  density = "comfortable",
  injectStreamingCursorIntoLastBlock = false,
  onOpenLink = openAnswerLink,
}: AnswerBlockListProps) {
  const rendered = useMemo(
    () =>
      blocks.map((block, at) => {
        const html = block.markdown ? renderAnswerMarkdown(block.markdown, { citations }) : "";
        return injectStreamingCursorIntoLastBlock && at === blocks.length - 1 ? insertStreamingCursor(html) : html;
      }),
    [blocks, citations, injectStreamingCursorIntoLastBlock],
  );
  const prose = cx("assistant-prose text-fg", density === "compact" ? "assistant-prose-compact" : "text-sm leading-6");
  const onLink = catchLinks(onOpenLink);
  return (
    <div className={density === "compact" ? "space-y-2" : "space-y-3"} onClick={onLink} onAuxClick={onLink}>
      {blocks.map((block, at) =>
        block.type === "markdown" ? (
          <div
            key={at}
            data-assistant-block-type="markdown"
            className={prose}
            dangerouslySetInnerHTML={{ __html: rendered[at]! }}
          />
        ) : (
          <section
            key={at}
            data-assistant-block-type={block.type}
            className={cx("rounded-md border-l-4 border px-3 py-2", frames[block.type])}
          >
            <h4 className="mb-1 text-[0.7rem] font-semibold uppercase tracking-wider text-fg-muted">{block.title}</h4>
            <div className={prose} dangerouslySetInnerHTML={{ __html: rendered[at]! }} />
          </section>
        ),
      )}
    </div>
  );
});
