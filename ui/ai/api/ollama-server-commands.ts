// The local Ollama server's commands that the setup wizard and the assistant
// both use: its status, the verified install and the start of the server.
import { invoke, invokeChecked, z } from "../../bridge";

const ollamaStatusSchema = z.looseObject({
  installed: z.boolean(),
  running: z.boolean(),
  version: z.nullish(z.string()),
  gpuName: z.nullish(z.string()),
  os: z.nullish(z.string()),
  modelCount: z.nullish(z.number()),
});

const installResultSchema = z.looseObject({ success: z.boolean(), message: z.catch(z.string(), "") });
const wizardStateSchema = z.looseObject({ installWizardCompleted: z.boolean() });

export type OllamaStatus = z.infer<typeof ollamaStatusSchema>;
export type OllamaInstallResult = z.infer<typeof installResultSchema>;

export async function checkOllamaStatus(): Promise<OllamaStatus> {
  return invokeChecked("check_ollama_status", undefined, ollamaStatusSchema);
}

// Only called after the user agreed in a confirmation dialog that says what
// is downloaded and how it is checked.
export async function installOllamaConfirmed(): Promise<OllamaInstallResult> {
  return invokeChecked("install_ollama", { confirmedUnverifiedDownload: true }, installResultSchema);
}

export async function startOllamaService(parallel: number, computeBackends: string[] | null): Promise<void> {
  await invoke("start_ollama_service", { parallel, computeBackends });
}

export async function readInstallWizardCompleted(): Promise<boolean> {
  return (await invokeChecked("get_storage_config", undefined, wizardStateSchema)).installWizardCompleted;
}
