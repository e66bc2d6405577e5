// The first step: what the setup will do.
import { Sparkles } from "lucide-react";
import { Button } from "../../components";
import { StepActions, StepHeading } from "./wizard-parts";

export function WelcomeStep({ onStart }: { onStart: () => void }) {
  return (
    <div className="space-y-8">
      <StepHeading icon={<Sparkles className="size-5" aria-hidden />} title="Welcome to Tavorin">
        <p>
          This quick setup will choose where your workspace lives, detect your device, and prepare local AI with Ollama.
        </p>
      </StepHeading>
      <StepActions>
        <Button onClick={onStart}>Get started</Button>
      </StepActions>
    </div>
  );
}
