// The trace under a reply: which sources were used, how big they were and the
// numbered blocks, in the order the prompt numbers them.
import type { IntentClassification } from "../intent/intent-types";
import { sourceLabels, traceSourceOrder, type ContextBlock, type ContextTrace } from "./context-types";

export function orderedSourceBlocks(blocks: readonly ContextBlock[]): ContextBlock[] {
  return traceSourceOrder.flatMap((source) => blocks.filter((block) => block.source === source));
}

export function buildContextTrace(blocks: readonly ContextBlock[], intent: IntentClassification): ContextTrace {
  const details = orderedSourceBlocks(blocks).map((block, position) => ({
    index: position + 1,
    source: block.source,
    title: block.title,
    subtitle: block.subtitle,
    excerpt: block.content,
  }));
  const sourcesUsed = details
    .slice(0, 4)
    .map((detail) =>
      [sourceLabels[detail.source as keyof typeof sourceLabels], detail.title, detail.subtitle]
        .filter(Boolean)
        .join(" · "),
    );
  const characters = blocks.reduce((sum, block) => sum + block.content.length, 0);
  return {
    intent: intent.intent,
    classifier: intent.via,
    sourcesUsed,
    blockCount: details.length,
    tokenEstimate: Math.round(characters / 4),
    summary: sourcesUsed.length ? `Using context: ${sourcesUsed.join(" · ")}` : "Using context: project memory only",
    details,
  };
}
