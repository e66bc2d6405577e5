// The app's Google Trends environment for a window test: a python3 in
// <data>/app.tavorin.desktop/google-trends/venv that is Debian's interpreter,
// with the fake TrendReq of testing/python on its path once "pip" has run (or
// from the start when `installed` is set). It logs every argument list and
// answers "-m pip" itself, so an install needs no network.
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const modules = fileURLToPath(new URL("../python/fake_pytrends", import.meta.url));

export function installFakeTrendsPython(dataHome, { installed = false } = {}) {
  const venv = path.join(dataHome, "app.tavorin.desktop", "google-trends", "venv");
  const marker = path.join(venv, "installed");
  const log = path.join(venv, "python.log");
  mkdirSync(path.join(venv, "bin"), { recursive: true });
  const python = path.join(venv, "bin", "python3");
  writeFileSync(
    python,
    `#!/bin/sh
echo "argv: $*" >> '${log}'
if [ "$1" = -m ] && [ "$2" = pip ]; then touch '${marker}'; exit 0; fi
if [ -f '${marker}' ]; then PYTHONPATH='${modules}'; export PYTHONPATH; fi
exec /usr/bin/python3 "$@"
`,
  );
  chmodSync(python, 0o755);
  if (installed) writeFileSync(marker, "");
  return {
    python,
    installed: () => existsSync(marker),
    log: () => (existsSync(log) ? readFileSync(log, "utf8") : ""),
  };
}
