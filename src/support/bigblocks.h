#pragma once

#include <QtGlobal>

#include <atomic>
#include <cstddef>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace velmora {

// Gives the whole pages of a fresh block their memory on two threads, each half at a
// time, some pages a step: the system's first touch of fresh memory is slow, and one
// thread would pay for it alone. Nothing where the system cannot.
void populateOnTwoThreads(void *begin, qsizetype size);

// Makes `v` hold `n` zeros in a block of its own, its pages given memory on two threads.
// The block keeps small pages, as the arrays of millions of entries all do: on the
// virtual machines measured, the first touch of a fresh huge page cost three to four
// times what its small pages did, and little of a sort's memory is at hand warm.
template <typename T, typename A> void freshZeros(std::vector<T, A> &v, size_t n) {
    v = std::vector<T, A>();
    v.reserve(n);
    populateOnTwoThreads(v.data(), qsizetype(n * sizeof(T)));
    v.resize(n);
}

// Blocks of whole pages for the arrays of millions of entries. While a work that frees
// hundreds of megabytes as it makes others runs (a sort, a save), the blocks given back
// are kept with their pages, up to a limit (not those most of whose pages went back or
// were never touched), and the next blocks taken are made of those pages first: on the
// virtual machines measured, each first touch of a fresh page cost some 2.6
// microseconds, a page kept and touched again a tenth of that.
void *takeBlock(size_t bytes);
void giveBlock(void *block, size_t bytes);

// Blocks given back are kept while one of these lives; when the last ends, those kept go
// back to the system on a thread of their own.
class KeepingBlocks {
public:
    KeepingBlocks();
    ~KeepingBlocks();
    KeepingBlocks(const KeepingBlocks &) = delete;
    KeepingBlocks &operator=(const KeepingBlocks &) = delete;
};
// How large a block is taken and given this way; smaller ones are the heap's.
inline constexpr size_t keptBlockMinimum = size_t(1) << 20;

// An allocator of such blocks. With `unset`, a vector's new elements are left unset as
// it grows: a buffer written once then takes memory only where, and as, it is written.
template <typename T, bool unset> struct BlockAllocator {
    using value_type = T;
    BlockAllocator() = default;
    template <typename U> BlockAllocator(const BlockAllocator<U, unset> &) {}
    template <typename U> struct rebind { using other = BlockAllocator<U, unset>; };
    T *allocate(std::size_t n) {
        if (n * sizeof(T) >= keptBlockMinimum)
            return static_cast<T *>(takeBlock(n * sizeof(T)));
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T *p, std::size_t n) {
        if (n * sizeof(T) >= keptBlockMinimum)
            giveBlock(p, n * sizeof(T));
        else
            std::allocator<T>().deallocate(p, n);
    }
    template <typename U> bool operator==(const BlockAllocator<U, unset> &) const { return true; }
    template <typename U> void construct(U *p) {
        if constexpr (unset)
            ::new (static_cast<void *>(p)) U;
        else
            ::new (static_cast<void *>(p)) U();
    }
    template <typename U, typename... Args> void construct(U *p, Args &&...args) {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
};

// An array of an element or more per entry.
template <typename T> using BigVector = std::vector<T, BlockAllocator<T, false>>;

// An array of an element per entry, each written once, in any order, before it is read.
template <typename T> using BigBuffer = std::vector<T, BlockAllocator<T, true>>;

// A table's entries in a new order: the old place of each.
using EntryOrder = BigVector<qsizetype>;

// Gives the system back what the allocator holds of freed memory: the scratch a sort's
// threads leave in their heaps, some megabytes, would stay with the process while the
// new order is made.
void returnFreedMemory();

// Gives the whole pages within [begin, begin + size) memory of their own now, leaving
// what they hold as it is: the first touch of fresh memory is slow, and a thread of its
// own can take that over from the one that fills the block. Nothing where the system
// cannot.
void populatePages(void *begin, qsizetype size);

// How much a thread gives memory to at a time. Each call holds the
// process's memory map, which the window's thread may wait on (steps of 8 MB made it
// miss frames).
inline constexpr qsizetype populateStepBytes = qsizetype(2) << 20;

// Gives fresh blocks that others fill from their fronts memory from their backs, on a
// thread of its own, a step of each block in turn, down to each block's front (its
// first pages too, where the filling starts on it at once), or until stopped: the
// system's first touch of fresh pages was a third of the time of filling big blocks on
// the virtual machines measured, all of it on the filling threads. Nothing where less
// than `least` bytes are to be given, where no thread can be started or the system
// cannot. It only gives pages memory and leaves what they hold as it is: a block may be
// filled meanwhile, or let go (what the process maps there next may get its memory
// early, and nothing else changes).
class BackFiller {
public:
    struct Block {
        void *begin;
        qsizetype size;
        qsizetype filled = 0; // how much of it its front holds already
    };
    // Blocks that add up to less are not worth a thread.
    static constexpr qsizetype worthIt = qsizetype(16) << 20;

    explicit BackFiller(std::vector<Block> blocks, qsizetype least = worthIt);
    ~BackFiller() { stop(); }
    BackFiller(const BackFiller &) = delete;
    BackFiller &operator=(const BackFiller &) = delete;

    // Block `k`'s front holds what is filled up to `at` now.
    void filledTo(size_t k, qsizetype at);
    // Waits for the thread to leave the blocks alone.
    void stop();

private:
    void fill();

    std::vector<Block> m_blocks;
    std::unique_ptr<std::atomic<qsizetype>[]> m_fronts;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Gives the system back the memory of the whole pages within [begin, end), which is
// not to be read again: a large array read once from its ends can shrink as it goes.
// Nothing where the system cannot.
void releasePages(const void *begin, const void *end);

// How much of such an array is read between two releases: each release is a call to
// the system, and what it waits for is held meanwhile.
inline constexpr qsizetype releaseStepBytes = qsizetype(256) << 10;

// Empties `container` and lets its memory go now (to the kept blocks while a work keeps
// them): `container = {}` would pick a vector's assignment from a list, which only
// clears it and keeps the memory until the vector itself ends.
template <typename Container> void freeNow(Container &container) {
    container = Container();
}

// Lets `memory` go on a thread of its own, or here where no thread can be started:
// the system takes tens of milliseconds to take back hundreds of megabytes, which
// whoever waits for a stopped work would wait too.
template <typename T> void freeElsewhere(T &&memory) {
    try {
        std::thread([held = std::forward<T>(memory)] {}).detach();
    } catch (const std::system_error &) {
    }
}

} // namespace velmora
