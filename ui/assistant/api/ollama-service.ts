// The local Ollama server's restart, with the parallelism and compute back
// ends the user chose. The native side stops the running server and starts a
// new one; an answer without success carries the reason.
import { invokeChecked, z } from "../../bridge";

export interface OllamaServiceResult {
  success: boolean;
  message: string;
}

export const restartFailedMessage = "Could not restart Ollama.";

// Read field by field: an answer of another shape is a failed restart.
const restartAnswerSchema = z.catch(
  z.nullable(z.looseObject({ success: z.optional(z.unknown()), message: z.optional(z.unknown()) })),
  null,
);

export async function restartOllamaService(
  parallel: number,
  computeBackends: string[] | null,
): Promise<OllamaServiceResult> {
  const answer = await invokeChecked("restart_ollama_service", { parallel, computeBackends }, restartAnswerSchema);
  const message = typeof answer?.message === "string" ? answer.message.trim() : "";
  if (answer?.success !== true) throw new Error(message || restartFailedMessage);
  return { success: true, message };
}
