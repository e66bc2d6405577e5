// The local Ollama commands the setup wizard uses: the device profile, the
// server's status, the verified install and the start of the server.
import { invoke, z } from "../../bridge";
import { checkedAnswer } from "./answer-check";

const computeBackendSchema = z.looseObject({
  id: z.string(),
  label: z.string(),
  description: z.string(),
  available: z.boolean(),
  recommended: z.boolean(),
});

const installEnvironmentSchema = z.looseObject({
  os: z.nullish(z.string()),
  arch: z.nullish(z.string()),
  cpuName: z.nullish(z.string()),
  gpuName: z.nullish(z.string()),
  computeBackends: z.catch(z.array(computeBackendSchema), []),
});

const ollamaStatusSchema = z.looseObject({
  installed: z.boolean(),
  running: z.boolean(),
  version: z.nullish(z.string()),
  gpuName: z.nullish(z.string()),
  modelCount: z.nullish(z.number()),
});

const installResultSchema = z.looseObject({ success: z.boolean(), message: z.catch(z.string(), "") });

export type ComputeBackendOption = z.infer<typeof computeBackendSchema>;
export type InstallEnvironment = z.infer<typeof installEnvironmentSchema>;
export type OllamaStatus = z.infer<typeof ollamaStatusSchema>;
export type OllamaInstallResult = z.infer<typeof installResultSchema>;

export const localAiQueryKeys = {
  installEnvironment: ["install-environment"] as const,
};


export async function getInstallEnvironment(): Promise<InstallEnvironment> {
  return checkedAnswer(installEnvironmentSchema, "get_install_environment", await invoke("get_install_environment"));
}

export async function checkOllamaStatus(): Promise<OllamaStatus> {
  return checkedAnswer(ollamaStatusSchema, "check_ollama_status", await invoke("check_ollama_status"));
}

// Only called after the user agreed in the wizard's confirmation dialog.
export async function installOllamaConfirmed(): Promise<OllamaInstallResult> {
  return checkedAnswer(installResultSchema, "install_ollama", await invoke("install_ollama", { confirmedUnverifiedDownload: true }));
}

export async function startOllamaService(parallel: number, computeBackends: string[] | null): Promise<void> {
  await invoke("start_ollama_service", { parallel, computeBackends });
}
