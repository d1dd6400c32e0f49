/*
 * Measures the process's heap through glibc and its descriptors and memory through /proc/self.
 * Bytes reported as kept for the result add up in one total, which is taken off each later heap
 * figure, so that storing results does not look like a leak.
 */
#include "support/process_usage.h"

#include <dirent.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "support/drive_tree.h"

namespace {

long kept_for_result = 0;

long status_kb(const std::string& status, const char* field) {
    const std::size_t at = status.find(field);
    // atol skips the blanks after the field name and stops at the unit: "VmRSS:   5120 kB" gives
    // 5120.
    return at == std::string::npos ? 0 : std::atol(status.c_str() + at + std::strlen(field));
}

}  // namespace

long heap_in_use() {
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
    return static_cast<long>(::mallinfo2().uordblks);
#else
    return 0;
#endif
}

void count_as_kept_for_result(long bytes) { kept_for_result += bytes; }

Usage current_usage() {
    Usage usage;
    // First, before this function's own reading allocates anything.
    if (const long heap = heap_in_use()) usage.heap_bytes = heap - kept_for_result;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (dirent* e = ::readdir(dir))
            if (e->d_name[0] != '.') ++usage.open_files;
        ::closedir(dir);
        --usage.open_files;  // the directory's own descriptor
    }
    const std::string status = read_host_file("/proc/self/status");
    usage.rss_kb = status_kb(status, "VmRSS:");
    usage.peak_rss_kb = status_kb(status, "VmHWM:");
    return usage;
}
