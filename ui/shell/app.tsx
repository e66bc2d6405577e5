// The window's content until the route tree and the root layout arrive: the
// product name and whether the native core answers.
import { useEffect, useState } from "react";
import { appVersion, isDesktopShell } from "../bridge";

export function App() {
  const [version, setVersion] = useState<string | null>(null);
  useEffect(() => {
    if (!isDesktopShell()) return;
    appVersion().then(setVersion, () => setVersion(null));
  }, []);
  return (
    <main style={{ fontFamily: "system-ui, sans-serif", padding: 32 }}>
      <h1>Tavorin</h1>
      <p>{version ? `Version ${version}` : "Starting…"}</p>
    </main>
  );
}
