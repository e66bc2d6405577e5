// Who may use which transcription engine: the OpenAI options need a key whose
// last check passed; the Tolvan tiers need a signed-in account.
import { getApiKeyState } from "../../ai";
import { useAssistantSettings } from "../../data";
import { useAuthSession } from "../../workspace/auth/use-auth-session";
import type { ModelAccess } from "../services/transcription-models";

export function useTranscriptionAccess(): ModelAccess & { settled: boolean } {
  const settings = useAssistantSettings();
  const session = useAuthSession();
  const data = settings.data;
  const openAiKeyValid = data
    ? getApiKeyState("openai", data.apiKeys.openai, { validation: data.apiKeyValidation.openai }) === "valid"
    : false;
  return { signedIn: session.signedIn, openAiKeyValid, settled: !settings.isPending && !session.loading };
}
