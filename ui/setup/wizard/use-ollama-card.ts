// The Ollama card's state for the wizard page. The server is checked as soon
// as the wizard opens, whatever the step, so the answer is ready on arrival.
import { useOllamaSetup, type OllamaStartSettings } from "../../ai";
import { ollamaCardContent } from "./ollama-card-state";

export type { OllamaStartSettings };

export function useOllamaCard(startSettings: () => OllamaStartSettings) {
  const setup = useOllamaSetup(startSettings);
  return {
    content: ollamaCardContent(setup.state, setup.status, setup.installError),
    confirmOpen: setup.confirmOpen,
    askToInstall: setup.askToInstall,
    answerConfirmation: setup.answerConfirmation,
    start: setup.start,
  };
}
