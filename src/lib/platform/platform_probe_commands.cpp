/*
 * Adapts two probes to the command signature; neither reads its call, so arguments are ignored.
 */
#include "lib/platform/platform_probe_commands.h"

#include "common/platform_probes.h"

namespace tavorin::lib {

Result<Json> get_platform_hardware_summary(CommandCall&) { return to_json(hardware_summary()); }

Result<Json> probe_accelerator(CommandCall&) { return accelerator_probe_json(); }

}  // namespace tavorin::lib
