// The commands the one-time move of older assets into the files database
// uses beyond the files database's own: the import of a recording left as a
// WAV file on disk, and the flag that the move is done.
import { invoke, invokeChecked, z } from "../../bridge";

// The recording's files URI.
export function importLegacyWavRecording(projectId: string, sessionId: string, wavPath: string): Promise<string> {
  return invokeChecked("import_legacy_wav_recording", { projectId, sessionId, wavPath }, z.string());
}

export async function markLegacyAssetsMigrated(): Promise<void> {
  await invoke("mark_legacy_assets_migrated");
}
