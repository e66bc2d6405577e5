// How the page's JavaScript engine collects its heap.
//
// The page is meant to stay open all day. With its generational collector the
// engine collects only the young generation while the user moves between
// pages, and a full collection waits for a timer that runs only when the page
// idles: each page's DOM and data live long enough to be promoted, so what the
// pages left behind piles up in the old generation. Over a thousand page
// changes the engine's heap grew to 400 MB around some 8 MB that was live, and
// the settled process kept part of it. Collecting the whole heap every time
// keeps the heap near what the page holds (about 25 MB) at a few milliseconds
// more per page change.
#pragma once

namespace tavorin::shell {

// Asks the engines of the window's processes to collect in full every time,
// unless the environment already says how. The web process inherits the
// setting, so this runs before the web context is made, and before any thread
// starts, since it changes the environment.
void collect_script_heap_in_full();

}  // namespace tavorin::shell
