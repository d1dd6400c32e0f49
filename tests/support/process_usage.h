// What the run's process holds at a moment, read from /proc/self and the
// allocator: the measures of the soak tests.
#pragma once

struct Usage {
    int open_files = 0;    // open file descriptors
    long rss_kb = 0;       // resident set size
    long peak_rss_kb = 0;  // its high-water mark
    long heap_bytes = 0;   // bytes allocated and not freed (0 where not known)
};

// Heap bytes in use by the process; 0 where the allocator does not say
// (another C library, or the address sanitizer's own allocator).
long heap_in_use();

// Runs keep, which stores something for the run's result (a snapshot, a
// measure); what it allocates is not counted as the program's heap.
void count_as_kept_for_result(long bytes);
template <typename Keep> void keep_for_result(Keep keep) {
    const long before = heap_in_use();
    keep();
    count_as_kept_for_result(heap_in_use() - before);
}

// The process's usage now; its heap is the program's: what was kept for the
// result is taken off.
Usage current_usage();
