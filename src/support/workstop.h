#pragma once

#include <QtGlobal>

#include <atomic>
#include <exception>

namespace velmora {

// What long work throws when it is told to stop: it unwinds whole, leaving what it
// only read as it was.
struct WorkStopped : std::exception {
    const char *what() const noexcept override { return "work stopped"; }
};

// Lets work on other threads stop early once whoever waits for it gives up (a Cancel
// in its progress dialog): the work calls check() now and then. Without a flag it
// never stops.
class WorkStop {
public:
    WorkStop() = default;
    explicit WorkStop(const std::atomic<bool> &stop) : m_stop(&stop) {}

    void check() const {
        if (m_stop && m_stop->load(std::memory_order_relaxed))
            throw WorkStopped();
    }
    // For loops over millions: looks once every 16384 steps.
    void checkEvery(qsizetype step) const {
        if ((step & 0x3FFF) == 0)
            check();
    }

private:
    const std::atomic<bool> *m_stop = nullptr;
};

} // namespace velmora
