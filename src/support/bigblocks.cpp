#include "bigblocks.h"
#include "twothreads.h"

#include <algorithm>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace velmora {

#ifdef Q_OS_LINUX
namespace {

// The whole pages within [begin, end): the only ones advice can apply to.
void adviseWholePages(const void *begin, const void *end, int advice) {
    const quintptr page = quintptr(sysconf(_SC_PAGESIZE));
    const quintptr first = (quintptr(begin) + page - 1) & ~(page - 1);
    const quintptr last = quintptr(end) & ~(page - 1);
    if (last > first)
        madvise(reinterpret_cast<void *>(first), last - first, advice);
}

} // namespace
#endif

void returnFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

void populatePages(void *begin, qsizetype size) {
#if defined(Q_OS_LINUX) && defined(MADV_POPULATE_WRITE)
    adviseWholePages(begin, static_cast<char *>(begin) + size, MADV_POPULATE_WRITE);
#else
    Q_UNUSED(begin);
    Q_UNUSED(size);
#endif
}

void populateOnTwoThreads(void *begin, qsizetype size) {
#if defined(Q_OS_LINUX) && defined(MADV_POPULATE_WRITE)
    // Small blocks are not worth a thread.
    constexpr qsizetype worthIt = qsizetype(16) << 20;
    if (size < worthIt)
        return;
    char *const start = static_cast<char *>(begin);
    const qsizetype half = size / 2;
    const auto populate = [&](char *from, qsizetype bytes) {
        for (qsizetype at = 0; at < bytes; at += populateStepBytes)
            populatePages(from + at, std::min(populateStepBytes, bytes - at));
    };
    runOnTwoThreads([&] { populate(start + half, size - half); }, [&] { populate(start, half); });
#else
    Q_UNUSED(begin);
    Q_UNUSED(size);
#endif
}

void releasePages(const void *begin, const void *end) {
#ifdef Q_OS_LINUX
    adviseWholePages(begin, end, MADV_DONTNEED);
#else
    Q_UNUSED(begin);
    Q_UNUSED(end);
#endif
}

} // namespace velmora
