// What the About page shows of the computer: processor, graphics, system and
// memory, each a sentence the core made up or absent when it could not tell.
import { invokeChecked, z } from "../../bridge";

const hardwareSummarySchema = z.looseObject({
  cpu: z.optional(z.string()),
  gpu: z.optional(z.string()),
  os: z.optional(z.string()),
  ram: z.optional(z.string()),
});

export type PlatformHardwareSummary = z.infer<typeof hardwareSummarySchema>;

export function readPlatformHardwareSummary(): Promise<PlatformHardwareSummary> {
  return invokeChecked("get_platform_hardware_summary", undefined, hardwareSummarySchema);
}
