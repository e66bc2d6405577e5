// Keeps a new installation in the setup wizard until it is finished, and a
// finished one out of it. The storage configuration is read afresh on every
// navigation, so the wizard's last write is seen by the very next one.
import { isDesktopShell } from "../../bridge";
import { getStorageConfig, type StorageConfigResponse } from "../../setup";

export const setupPath = "/setup";
export const homePath = "/home";

const withoutTrailingSlash = (path: string) => (path.length > 1 ? path.replace(/\/+$/, "") : path);

// Where a navigation to `pathname` must go instead, or null to let it through.
export async function firstRunRedirect(
  pathname: string,
  readConfig: () => Promise<Pick<StorageConfigResponse, "installWizardCompleted">> = getStorageConfig,
): Promise<string | null> {
  if (!isDesktopShell()) return null;
  const { installWizardCompleted } = await readConfig();
  const onSetup = withoutTrailingSlash(pathname) === setupPath;
  if (!installWizardCompleted && !onSetup) return setupPath;
  if (installWizardCompleted && onSetup) return homePath;
  return null;
}
