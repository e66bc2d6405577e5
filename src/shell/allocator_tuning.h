// How the window process's allocator treats memory it has freed.
//
// Every large call (a megabyte of text, a document) builds and frees buffers of
// about its own size. glibc starts by giving such memory back to the system
// after each call, so the next call's buffers arrive as fresh pages, and on this
// kind of virtual machine each first touch of a 4 KiB page costs tens of
// microseconds: a 1 MB call spent most of its time in page faults. Keeping
// freed memory for reuse turns that into warm memory.
//
// Start-up is the exception: serving the front end's first files (a megabyte of
// script, decompressed per request), the migrations and the first page's calls
// leave megabytes free that the idle window would otherwise hold for good.
#pragma once

namespace tavorin::shell {

// Pins glibc at the state its own adjustment reaches after one large free:
// allocations up to 32 MiB come from the heap, and up to 64 MiB of free memory
// at a heap's end stays with the process. Call once, before any thread starts.
void keep_freed_memory_for_reuse();

// Hands the free memory of every arena back to the system, once. The setting
// above stays: later calls keep their memory warm as before.
void give_back_freed_memory();

}  // namespace tavorin::shell
