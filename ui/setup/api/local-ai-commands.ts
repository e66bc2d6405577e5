// The local Ollama commands the setup wizard uses: the device profile here,
// the server's status, the verified install and the start of the server from
// the AI layer, which the assistant shares.
import { invoke, invokeChecked, z } from "../../bridge";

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

export type ComputeBackendOption = z.infer<typeof computeBackendSchema>;
export type InstallEnvironment = z.infer<typeof installEnvironmentSchema>;
export {
  checkOllamaStatus,
  installOllamaConfirmed,
  startOllamaService,
  type OllamaInstallResult,
  type OllamaStatus,
} from "../../ai";

export const localAiQueryKeys = {
  installEnvironment: ["install-environment"] as const,
};

export async function getInstallEnvironment(): Promise<InstallEnvironment> {
  return invokeChecked("get_install_environment", undefined, installEnvironmentSchema);
}
