// Whether the hosted routing model may be offered: it answers only a signed-in
// account, online, through the desktop shell's core.
import { isDesktopShell } from "../../bridge";
import { useAuthSession } from "./use-auth-session";

export function useMarluxAvailable(): boolean {
  const session = useAuthSession();
  return session.signedIn && !session.offline && isDesktopShell();
}
