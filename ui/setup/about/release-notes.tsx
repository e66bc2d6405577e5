// Release notes come from the release server and are shown as plain text:
// markup in them is never interpreted, so it can neither run script nor
// navigate the window.
export function ReleaseNotes({ text }: { text: string }) {
  return <p className="whitespace-pre-wrap break-words text-sm text-fg-muted">{text}</p>;
}
