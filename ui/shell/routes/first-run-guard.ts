// Keeps a new installation in the setup wizard until it is finished, and a
// finished one out of it. Until the installation is finished the storage
// configuration is read afresh on every navigation, so the wizard's last write
// is seen by the very next one. Once a read says finished it stays so for the
// router: only the wizard writes the flag, and it cannot be reached any more.
import { isDesktopShell } from "../../bridge";
import { getStorageConfig, type StorageConfigResponse } from "../../setup";

export const setupPath = "/setup";
export const homePath = "/home";

const withoutTrailingSlash = (path: string) => (path.length > 1 ? path.replace(/\/+$/, "") : path);

type ReadConfig = () => Promise<Pick<StorageConfigResponse, "installWizardCompleted">>;

// Where a navigation to `pathname` must go instead, or null to let it through.
function redirectFor(pathname: string, installWizardCompleted: boolean): string | null {
  const onSetup = withoutTrailingSlash(pathname) === setupPath;
  if (!installWizardCompleted && !onSetup) return setupPath;
  if (installWizardCompleted && onSetup) return homePath;
  return null;
}

// One router's guard: it asks the native side on each navigation until the
// installation is finished, and from then on answers at once, so a navigation
// starts its page's reads without waiting for a round trip first.
export type FirstRunGuard = (pathname: string) => Promise<string | null>;

export function createFirstRunGuard(readConfig: ReadConfig = getStorageConfig): FirstRunGuard {
  let finished = false;
  return async (pathname) => {
    if (!isDesktopShell()) return null;
    if (!finished) finished = (await readConfig()).installWizardCompleted;
    return redirectFor(pathname, finished);
  };
}
