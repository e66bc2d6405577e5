// The native updater as the front end drives it: a check that answers the
// offered release or null, and a download-and-install that reports its
// progress as Started, Progress and Finished messages before it answers.
import { Channel, invoke, invokeChecked, z } from "../../bridge";

const updateSchema = z.nullable(
  z.looseObject({
    currentVersion: z.string(),
    version: z.string(),
    date: z.optional(z.nullable(z.string())),
    body: z.optional(z.nullable(z.string())),
  }),
);

export type OfferedUpdate = NonNullable<z.infer<typeof updateSchema>>;

export type DownloadEvent =
  | { event: "Started"; data: { contentLength: number | null } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished" };

export const updateCheckTimeoutMs = 15_000;

export async function checkForUpdate(): Promise<OfferedUpdate | null> {
  return invokeChecked("check_app_update", { timeoutMs: updateCheckTimeoutMs }, updateSchema);
}

export async function downloadAndInstallUpdate(onEvent: (event: DownloadEvent) => void): Promise<void> {
  await invoke("install_app_update", { timeoutMs: updateCheckTimeoutMs, onEvent: new Channel<DownloadEvent>(onEvent) });
}
