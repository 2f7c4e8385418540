/*
 * Asks the processor once for each of the two questions and keeps the answer; builds for other
 * processors or compilers always answer no.
 */
#include "processor.h"

namespace velmora::processor {

#if defined(__x86_64__) && defined(__GNUC__)

namespace {

bool supports(bool permutes) {
    __builtin_cpu_init();
    const bool compares = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                          __builtin_cpu_supports("popcnt");
    // Permutes count only on top of the compares, so where hasWidePermutes() is true,
    // hasWideCompares() is too.
    return compares &&
           (!permutes || (__builtin_cpu_supports("avx512vbmi") &&
                          __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi")));
}

} // namespace

bool hasWideCompares() {
    static const bool yes = supports(false);
    return yes;
}

bool hasWidePermutes() {
    static const bool yes = supports(true);
    return yes;
}

#else

bool hasWideCompares() {
    return false;
}

bool hasWidePermutes() {
    return false;
}

#endif

} // namespace velmora::processor
