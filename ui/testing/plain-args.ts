// A command's arguments as the native side reads them: channels and other toJSON
// values in the form the bridge sends, typed arrays (the bridge carries those
// apart from the text) as the arrays of their numbers.
function asNumbers(value: unknown): unknown {
  if (value instanceof ArrayBuffer) return Array.from(new Uint8Array(value));
  if (value instanceof DataView) return Array.from(new Uint8Array(value.buffer, value.byteOffset, value.byteLength));
  if (ArrayBuffer.isView(value)) return Array.from(value as unknown as ArrayLike<number>);
  return value;
}

export function plainArgsOf(args: Record<string, unknown> | undefined | null): Record<string, unknown> {
  return JSON.parse(JSON.stringify(args ?? {}, (_key, value: unknown) => asNumbers(value))) as Record<string, unknown>;
}
