// The service's manifest of committed snapshots, read whole page by page, and
// its presigned addresses.
import { invokeSyncManifest } from "../bridge/sync";
import { asObject, numberField, textField } from "./sync-fields";
import type { SyncRegistration } from "./sync-settings";

export interface SyncManifestEntry {
  seq?: number;
  versionId?: string;
  parentVersionId: string | null;
  op?: "upsert" | "delete";
  pathHmac?: string;
  contentHash: string | null;
  sizeBytes: number | null;
  encryptedMeta?: string;
  metaNonce?: string;
}

export interface PresignResponse {
  url?: string;
  method?: string;
  headers: Record<string, string>;
  objectKey?: string;
}

export function normalizeManifestEntries(answer: unknown): SyncManifestEntry[] {
  const root = asObject(answer);
  const list = Array.isArray(root.entries) ? root.entries : Array.isArray(root.snapshots) ? root.snapshots : [];
  return list
    .filter(
      (item): item is Record<string, unknown> => typeof item === "object" && item !== null && !Array.isArray(item),
    )
    .map((item) => ({
      seq: numberField(item.seq),
      versionId: textField(item.versionId) ?? textField(item.id),
      parentVersionId: textField(item.parentVersionId) ?? null,
      op: item.op === "upsert" || item.op === "delete" ? item.op : undefined,
      pathHmac: textField(item.pathHmac) ?? textField(item.objectKey),
      contentHash: textField(item.contentHash) ?? textField(item.checksum) ?? null,
      sizeBytes: numberField(item.sizeBytes) ?? numberField(item.bytes) ?? null,
      encryptedMeta: textField(item.encryptedMeta),
      metaNonce: textField(item.metaNonce),
    }));
}

export function buildManifestQuery(input: {
  workspaceId: string;
  deviceId: string;
  since?: number;
  limit?: number;
}): string {
  return new URLSearchParams({
    workspaceId: input.workspaceId,
    deviceId: input.deviceId,
    since: String(input.since ?? 0),
    limit: String(input.limit ?? 200),
  }).toString();
}

// Every entry, oldest first: pages of `limit` from the last `seq` seen, until
// a short page. A page whose entries carry no usable `seq` ends the walk, so
// a service that ignores `since` cannot keep it going.
export async function readManifestEntries(registration: SyncRegistration, limit: number): Promise<SyncManifestEntry[]> {
  return normalizeManifestEntries(await readWholeManifest(registration, limit));
}

// The same walk, keeping each entry as the service wrote it (with whatever it
// adds, such as the committing device), as one manifest answer.
export async function readWholeManifest(
  registration: SyncRegistration,
  limit: number,
): Promise<{ entries: unknown[] }> {
  const entries: unknown[] = [];
  let since = 0;
  for (;;) {
    const root = asObject(await invokeSyncManifest(buildManifestQuery({ ...registration, since, limit })));
    const list = Array.isArray(root.entries) ? root.entries : Array.isArray(root.snapshots) ? root.snapshots : [];
    const page = list.filter((item) => typeof item === "object" && item !== null && !Array.isArray(item)) as Record<
      string,
      unknown
    >[];
    entries.push(...page);
    const last = page.length > 0 ? numberField(page.at(-1)!.seq) : undefined;
    if (page.length < limit || last === undefined || last <= since) return { entries };
    since = last;
  }
}

export async function findManifestHead(
  registration: SyncRegistration,
  pathHmac: string,
): Promise<SyncManifestEntry | null> {
  const entries = await readManifestEntries(registration, 500);
  return entries.findLast((entry) => entry.pathHmac === pathHmac) ?? null;
}

export function normalizePresignResponse(answer: unknown): PresignResponse {
  const root = asObject(answer);
  const headers: Record<string, string> = {};
  for (const [name, value] of Object.entries(asObject(root.headers)))
    if (typeof value === "string") headers[name] = value;
  return {
    url: textField(root.url) ?? textField(root.uploadUrl) ?? textField(root.downloadUrl),
    method: textField(root.method),
    headers,
    objectKey: textField(root.objectKey),
  };
}
