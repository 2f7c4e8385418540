#include "bigblocks.h"
#include "twothreads.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <system_error>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace velmora {

namespace {

size_t pageBytes() {
#ifdef Q_OS_LINUX
    static const size_t page = size_t(sysconf(_SC_PAGESIZE));
#else
    constexpr size_t page = 4096;
#endif
    return page;
}

#ifdef Q_OS_LINUX
// The whole pages within [begin, end): the only ones advice can apply to.
void adviseWholePages(const void *begin, const void *end, int advice) {
    const quintptr page = quintptr(pageBytes());
    const quintptr first = (quintptr(begin) + page - 1) & ~(page - 1);
    const quintptr last = quintptr(end) & ~(page - 1);
    if (last > first)
        madvise(reinterpret_cast<void *>(first), last - first, advice);
}

// Whether most pages of a block hold memory: one whose pages went back, or were never
// touched (room reserved and not used), gives the next blocks nothing but would take
// the room of those kept.
bool mostlyBacked(const void *block, size_t size) {
    const size_t pages = size / pageBytes();
    std::vector<unsigned char> backed(pages);
    if (mincore(const_cast<void *>(block), size, backed.data()) != 0)
        return false;
    const auto count =
        std::count_if(backed.begin(), backed.end(), [](unsigned char page) { return page & 1; });
    return size_t(count) * 2 >= pages;
}
#endif

size_t wholePages(size_t bytes) {
    const size_t page = pageBytes();
    return (bytes + page - 1) & ~(page - 1);
}

using Blocks = std::vector<std::pair<char *, size_t>>; // whole pages each

// The blocks given back and not yet let go.
struct KeptBlocks {
    std::mutex lock;
    Blocks blocks;
    size_t held = 0;
    int keepers = 0; // KeepingBlocks alive
};

// Blocks that go back to the system when this ends, wherever that is.
struct BlocksToLetGo {
    Blocks blocks;
    explicit BlocksToLetGo(Blocks &&all) : blocks(std::move(all)) {}
    BlocksToLetGo(BlocksToLetGo &&) = default;
    ~BlocksToLetGo() {
#ifdef Q_OS_LINUX
        for (const auto &[block, size] : blocks)
            munmap(block, size);
#endif
    }
};

KeptBlocks &keptBlocks() {
    static KeptBlocks kept;
    return kept;
}

// What is kept at most: about the new references of a table of ten million entries.
constexpr size_t keptMaximum = size_t(128) << 20;

} // namespace

void *takeBlock(size_t bytes) {
    const size_t size = wholePages(bytes);
#ifdef Q_OS_LINUX
    void *const fresh =
        mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (fresh == MAP_FAILED)
        throw std::bad_alloc();
    char *const block = static_cast<char *>(fresh);
    KeptBlocks &kept = keptBlocks();
    const std::lock_guard<std::mutex> held(kept.lock);
    // The kept pages move in over the fresh ones, as they are: a move of the page
    // table's entries, no copy.
    for (size_t at = 0; at < size && !kept.blocks.empty();) {
        auto &[from, length] = kept.blocks.back();
        const size_t moved = std::min(length, size - at);
        if (mremap(from, moved, moved, MREMAP_MAYMOVE | MREMAP_FIXED, block + at) == MAP_FAILED)
            break;
        at += moved;
        kept.held -= moved;
        if (moved == length)
            kept.blocks.pop_back();
        else {
            from += moved;
            length -= moved;
        }
    }
    return block;
#else
    return ::operator new(size);
#endif
}

void giveBlock(void *block, size_t bytes) {
    const size_t size = wholePages(bytes);
#ifdef Q_OS_LINUX
    {
        KeptBlocks &kept = keptBlocks();
        const std::lock_guard<std::mutex> held(kept.lock);
        if (kept.keepers > 0 && kept.held + size <= keptMaximum && mostlyBacked(block, size)) {
            try {
                kept.blocks.emplace_back(static_cast<char *>(block), size);
                kept.held += size;
                return;
            } catch (const std::bad_alloc &) {
            }
        }
    }
    munmap(block, size);
#else
    Q_UNUSED(size);
    ::operator delete(block);
#endif
}

KeepingBlocks::KeepingBlocks() {
    KeptBlocks &kept = keptBlocks();
    const std::lock_guard<std::mutex> held(kept.lock);
    ++kept.keepers;
}

KeepingBlocks::~KeepingBlocks() {
    KeptBlocks &kept = keptBlocks();
    Blocks blocks;
    {
        const std::lock_guard<std::mutex> held(kept.lock);
        if (--kept.keepers > 0)
            return;
        blocks.swap(kept.blocks);
        kept.held = 0;
    }
    if (!blocks.empty())
        freeElsewhere(BlocksToLetGo(std::move(blocks)));
}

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

BackFiller::BackFiller(std::vector<Block> blocks, qsizetype least) {
#if defined(Q_OS_LINUX) && defined(MADV_POPULATE_WRITE)
    qsizetype total = 0;
    for (const Block &block : blocks)
        total += std::max<qsizetype>(block.size - block.filled, 0);
    if (total < least)
        return;
    m_blocks = std::move(blocks);
    m_fronts = std::make_unique<std::atomic<qsizetype>[]>(m_blocks.size());
    for (size_t k = 0; k < m_blocks.size(); ++k)
        m_fronts[k] = m_blocks[k].filled;
    try {
        m_thread = std::thread([this] { fill(); });
    } catch (const std::system_error &) {
        // The filling threads touch it all, as they would anyway.
    }
#else
    Q_UNUSED(blocks);
    Q_UNUSED(least);
#endif
}

void BackFiller::filledTo(size_t k, qsizetype at) {
    if (m_fronts)
        m_fronts[k] = at;
}

void BackFiller::stop() {
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void BackFiller::fill() {
    constexpr qsizetype step = populateStepBytes;
    std::vector<qsizetype> ends;
    for (const Block &block : m_blocks)
        ends.push_back(block.size);
    // A step of each block in turn: the blocks fill side by side.
    for (bool more = true; more && !m_stop;) {
        more = false;
        for (size_t k = 0; k < m_blocks.size() && !m_stop; ++k) {
            const qsizetype from = std::max(ends[k] - step, m_fronts[k].load());
            if (from >= ends[k])
                continue;
            populatePages(static_cast<char *>(m_blocks[k].begin) + from, ends[k] - from);
            ends[k] = from;
            more = true;
        }
    }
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
