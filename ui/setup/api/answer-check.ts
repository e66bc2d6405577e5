// Reads a command's answer through a schema of the fields the pages rely on.
import type { z } from "../../bridge";

export function checkedAnswer<T>(schema: z.ZodMiniType<T>, command: string, value: unknown): T {
  const result = schema.safeParse(value);
  if (!result.success) throw new Error(`The answer of ${command} could not be read.`);
  return result.data;
}
