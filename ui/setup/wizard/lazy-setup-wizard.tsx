// The setup wizard is shown once per installation, so its steps load only
// when the setup path is drawn and stay out of every later start's first frame.
import { Suspense, lazy } from "react";

const Wizard = lazy(async () => ({ default: (await import("./setup-wizard")).SetupWizard }));

export function LazySetupWizard() {
  return (
    <Suspense fallback={null}>
      <Wizard />
    </Suspense>
  );
}
