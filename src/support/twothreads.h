#pragma once

#include <QtGlobal>

#include <exception>
#include <system_error>
#include <thread>
#include <utility>

namespace velmora {

// Below this many entries work on them stays on one thread (sorting, finding,
// formatting a save): starting a second costs more than it saves.
inline constexpr qsizetype twoThreadMinimum = 20000;

// Runs `first` on a thread of its own and `second` on this one, waits for both, and
// passes on an exception from either; when no thread can be started, runs both here.
// The machines we aim at have two cores, and the standard parallel algorithms run
// serially without TBB, so the reads, sorts and searches split their work in two by hand.
template <typename First, typename Second> void runOnTwoThreads(First &&first, Second &&second) {
    std::exception_ptr failed;
    std::thread other;
    try {
        other = std::thread([&] {
            try {
                first();
            } catch (...) {
                failed = std::current_exception();
            }
        });
    } catch (const std::system_error &) {
        first();
        second();
        return;
    }
    try {
        second();
    } catch (...) {
        other.join();
        throw;
    }
    other.join();
    if (failed)
        std::rethrow_exception(failed);
}

// One thread's share of a two-thread job, on cache lines of its own. Two vectors that
// threads grow side by side share a line, and each push_back then takes that line
// from the other core (a tenth of a 10M sort's time went to it).
template <typename T> struct alignas(64) ThreadShare { T value; };

// The same, or both on this thread one after the other when `parallel` is false.
template <typename First, typename Second>
void runOnTwoThreads(bool parallel, First &&first, Second &&second) {
    if (parallel) {
        runOnTwoThreads(std::forward<First>(first), std::forward<Second>(second));
    } else {
        first();
        second();
    }
}

// Merges the sorted ranges [a, a + na) and [b, b + nb) on two threads: this one makes
// the front half of the result from the front, the other the back half from the back.
// `less` must be a strict total order (no two elements equal). Each position of the
// result goes once to an emitter, `emitFront(position, element)` with rising positions
// from 0 or `emitBack(position, element)` with falling ones from the end; the front
// half is the first (na + nb) / 2 positions.
template <typename T, typename Less, typename EmitFront, typename EmitBack>
void mergeOnTwoThreads(const T *a, qsizetype na, const T *b, qsizetype nb, bool parallel, Less less,
                       EmitFront &&emitFront, EmitBack &&emitBack) {
    const qsizetype total = na + nb;
    const qsizetype front = total / 2;
    runOnTwoThreads(
        parallel,
        [&] {
            qsizetype i = na;
            qsizetype j = nb;
            for (qsizetype out = total - 1; out >= front; --out) {
                if (j == 0 || (i > 0 && less(b[j - 1], a[i - 1])))
                    emitBack(out, a[--i]);
                else
                    emitBack(out, b[--j]);
            }
        },
        [&] {
            qsizetype i = 0;
            qsizetype j = 0;
            for (qsizetype out = 0; out < front; ++out) {
                if (j == nb || (i < na && less(a[i], b[j])))
                    emitFront(out, a[i++]);
                else
                    emitFront(out, b[j++]);
            }
        });
}

} // namespace velmora
