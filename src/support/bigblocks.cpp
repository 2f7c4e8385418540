#include "bigblocks.h"

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace velmora {

void adviseHugePages(void *data, qsizetype size) {
#ifdef Q_OS_LINUX
    // Only whole 2 MB pages inside the block can become huge ones.
    constexpr quintptr huge = quintptr(2) << 20;
    if (size < qsizetype(huge))
        return;
    const quintptr page = quintptr(sysconf(_SC_PAGESIZE));
    const quintptr begin = (quintptr(data) + page - 1) & ~(page - 1);
    const quintptr end = (quintptr(data) + quintptr(size)) & ~(page - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(size);
#endif
}

} // namespace velmora
