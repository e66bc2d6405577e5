// Who may use which transcription engine: the OpenAI options need a key whose
// last check passed; the Tolvan tiers need a signed-in account, which this
// build has no way to hold yet, so the user counts as signed out.
import { getApiKeyState } from "../../ai";
import { useAssistantSettings } from "../../data";
import type { ModelAccess } from "../services/transcription-models";

export function useTranscriptionAccess(): ModelAccess & { settled: boolean } {
  const settings = useAssistantSettings();
  const data = settings.data;
  const openAiKeyValid = data
    ? getApiKeyState("openai", data.apiKeys.openai, { validation: data.apiKeyValidation.openai }) === "valid"
    : false;
  return { signedIn: false, openAiKeyValid, settled: !settings.isPending };
}
