// A private D-Bus session with an unlocked gnome-keyring for one journey, so
// the app's credential store is real but never the user's own. Resolves with
// the bus address to hand the app, a lookup through secret-tool and a stop.
import { spawn, spawnSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";

const keyringService = "app.tavorin.desktop.auth";

// The keyring must own the Secret Service name before the app asks: an early
// client makes the bus start a second, locked keyring of its own.
const script = `
  printf "test-password" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
  for _ in $(seq 200); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \\
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true" && break
    sleep 0.05
  done
  echo "BUS=$DBUS_SESSION_BUS_ADDRESS"
  exec sleep infinity`;

export async function startPrivateKeyring() {
  const home = mkdtempSync(path.join(tmpdir(), "tavorin-keyring-"));
  const session = spawn("dbus-run-session", ["--", "bash", "-c", script], {
    env: { ...process.env, HOME: home },
    stdio: ["ignore", "pipe", "ignore"],
    detached: true,
  });
  const address = await new Promise((resolve, reject) => {
    let out = "";
    const timer = setTimeout(() => reject(new Error("The private keyring did not start")), 20000);
    session.stdout.on("data", (chunk) => {
      out += chunk;
      const match = /BUS=(\S+)/.exec(out);
      if (match) {
        clearTimeout(timer);
        resolve(match[1]);
      }
    });
    session.on("exit", () => reject(new Error("The private keyring ended early")));
  });
  const env = { DBUS_SESSION_BUS_ADDRESS: address };
  return {
    env,
    // The stored text of a credential-store key, or null.
    lookup(key) {
      const out = spawnSync("secret-tool", ["lookup", "service", keyringService, "username", key], {
        env: { ...process.env, ...env, HOME: home },
        encoding: "utf8",
      });
      return out.status === 0 ? out.stdout : null;
    },
    stop() {
      try {
        process.kill(-session.pid, "SIGTERM");
      } catch {}
      session.stdout.destroy();
      rmSync(home, { recursive: true, force: true });
    },
  };
}
