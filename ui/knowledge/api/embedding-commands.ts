// OpenAI's embeddings, asked through the native core so the key never meets
// the page's network stack. The vectors themselves are checked by the caller.
import { invokeChecked, z } from "../../bridge";

const embeddingsSchema = z.nullish(
  z.looseObject({
    data: z.optional(z.array(z.looseObject({ embedding: z.optional(z.unknown()), index: z.optional(z.unknown()) }))),
  }),
);

export type OpenAiEmbeddingsReply = z.infer<typeof embeddingsSchema>;

export function requestOpenAiEmbeddings(apiKey: string, body: Record<string, unknown>): Promise<OpenAiEmbeddingsReply> {
  return invokeChecked("request_openai_embeddings", { apiKey, body }, embeddingsSchema);
}
