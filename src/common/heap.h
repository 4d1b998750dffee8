// How the program's heap grows and gives memory back. A plot allocates and
// frees many short-lived records; with the allocator's defaults the heap's
// top is given back to the system after most frees and taken again at the
// next allocation (a system call, and page faults on the pages taken
// again), and blocks over 128 KiB are mapped and unmapped each time.
#pragma once

namespace orvane {

// Keeps freed memory in the process for reuse: the heap grows in steps of
// 16 MiB of address space (pages are only taken when first written), is
// trimmed only when 64 MiB lie free at its top, and blocks of up to 16 MiB
// come from the heap rather than from mappings of their own. Call it once
// at start-up, before the first allocation that matters.
void KeepFreedMemory();

}  // namespace orvane
