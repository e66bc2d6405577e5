// A private D-Bus session with an unlocked gnome-keyring for one journey, so
// the app's credential store is real but never the user's own. Resolves with
// the bus address to hand the app, a lookup through secret-tool and a stop.
// The session is scripts/with-keyring.sh holding a sleep: stopping the script
// ends its bus, its keyring and everything started on them, and the kernel
// stops it should this process die without a stop.
import { spawn, spawnSync } from "node:child_process";
import path from "node:path";
import { fileURLToPath } from "node:url";

const keyringService = "app.tavorin.desktop.auth";
const withKeyring = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..", "scripts", "with-keyring.sh");

export async function startPrivateKeyring() {
  const session = spawn(
    "setpriv",
    [
      "--pdeathsig",
      "TERM",
      withKeyring,
      "bash",
      "-c",
      'echo "BUS=$DBUS_SESSION_BUS_ADDRESS HOME=$HOME"; exec sleep infinity',
    ],
    { stdio: ["ignore", "pipe", "inherit"] },
  );
  const stop = () => {
    session.kill("SIGTERM");
    session.stdout.destroy();
  };
  let started;
  try {
    started = await new Promise((resolve, reject) => {
      let out = "";
      const timer = setTimeout(() => reject(new Error("The private keyring did not start")), 20000);
      session.stdout.on("data", (chunk) => {
        out += chunk;
        const match = /BUS=(\S+) HOME=(\S+)/.exec(out);
        if (match) {
          clearTimeout(timer);
          resolve({ address: match[1], home: match[2] });
        }
      });
      session.on("exit", () => {
        clearTimeout(timer);
        reject(new Error("The private keyring ended early"));
      });
    });
  } catch (error) {
    stop();
    throw error;
  }
  const env = { DBUS_SESSION_BUS_ADDRESS: started.address };
  return {
    env,
    // The stored text of a credential-store key, or null.
    lookup(key) {
      const out = spawnSync("secret-tool", ["lookup", "service", keyringService, "username", key], {
        env: { ...process.env, ...env, HOME: started.home },
        encoding: "utf8",
      });
      return out.status === 0 ? out.stdout : null;
    },
    // Stores a text under a credential-store key, as another client of the store would.
    store(key, value) {
      const out = spawnSync(
        "secret-tool",
        ["store", "--label", `Tavorin: ${key}`, "service", keyringService, "username", key],
        {
          env: { ...process.env, ...env, HOME: started.home },
          input: value,
          encoding: "utf8",
        },
      );
      if (out.status !== 0) throw new Error(`secret-tool store failed: ${out.stderr}`);
    },
    // Removes a credential-store key, as another client of the store would.
    remove(key) {
      spawnSync("secret-tool", ["clear", "service", keyringService, "username", key], {
        env: { ...process.env, ...env, HOME: started.home },
        encoding: "utf8",
      });
    },
    stop,
  };
}
