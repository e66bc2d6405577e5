// Raises the background toast whenever the cached check result offers a
// version not yet announced in this run. Draws nothing.
import { useEffect } from "react";
import { notifyAppUpdate } from "./app-update";
import { useAppUpdater } from "./use-app-updater";

export function AppUpdateNotifier() {
  const { result } = useAppUpdater();
  useEffect(() => notifyAppUpdate(result, "background"), [result]);
  return null;
}
