// A command call whose answer is checked against a schema before anyone reads
// it, so a native answer of an unexpected shape fails at the door with a
// sentence naming the command, instead of travelling on under a cast.
import type { z } from "./schemas";
import { IpcError, invoke } from "./ipc";

export function unexpectedAnswerSentence(
  command: string,
  issue: { path: PropertyKey[]; message: string } | undefined,
): string {
  const where = issue && issue.path.length > 0 ? ` at ${issue.path.map(String).join(".")}` : "";
  return `The answer of ${command} has an unexpected shape${where}: ${issue?.message ?? "no value"}.`;
}

// `accepts`, for answers too large to walk through the schema each time, is a
// quick test that passes only answers the schema passes too: those are
// returned as they came, and only the others meet the schema, for its sentence.
export async function invokeChecked<Schema extends z.ZodMiniType>(
  command: string,
  args: Record<string, unknown> | undefined,
  schema: Schema,
  accepts?: (answer: unknown) => answer is z.output<Schema>,
): Promise<z.output<Schema>> {
  const answer = await invoke(command, args);
  if (accepts?.(answer)) return answer;
  const checked = schema.safeParse(answer);
  if (!checked.success) throw new IpcError(unexpectedAnswerSentence(command, checked.error.issues[0]));
  return checked.data;
}
