// The shell's commands that leave the window: opening an address in the
// user's browser and restarting the program.
import { invoke } from "./ipc";

export async function openExternalUrl(url: string): Promise<void> {
  await invoke("open_external_url", { url });
}

// Never settles when it works: the process restarts and this page goes with it.
export async function relaunchApp(): Promise<void> {
  await invoke("relaunch_app");
}

// Never settles when it works: the process ends.
export async function exitApp(): Promise<void> {
  await invoke("exit_app");
}
