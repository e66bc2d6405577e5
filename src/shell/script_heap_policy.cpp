/*
 * Turns off JavaScriptCore's generational collection by setting one environment variable.
 */
#include "shell/script_heap_policy.h"

#include <glib.h>

namespace tavorin::shell {

void collect_script_heap_in_full() { g_setenv("JSC_useGenerationalGC", "0", FALSE); }

}  // namespace tavorin::shell
