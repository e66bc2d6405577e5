// The two probe commands.
#pragma once

#include "common/command.h"
#include "common/json.h"
#include "common/result.h"

namespace tavorin::lib {

// No args. Answers PlatformHardwareSummary {os, cpu, gpu, ram}; never fails.
// Runs system tools; task only.
Result<Json> get_platform_hardware_summary(CommandCall& call);
// No args. Answers the constant AcceleratorProbe of this build. Main thread (inline).
Result<Json> probe_accelerator(CommandCall& call);

}  // namespace tavorin::lib
