/*
 * Shares a byte budget between threads. reserve blocks until the bytes fit, serves waiters
 * strictly in ticket order, and returns a move-only Reservation that gives the bytes back when
 * released or destroyed. A thread that already holds a reservation of any budget is granted more
 * at once, without queueing or a capacity check, so it never waits on bytes it holds itself.
 */
#include "imaging/MemoryBudget.h"

#include <unistd.h>

#include <algorithm>
#include <utility>

namespace palvo {

namespace {

// Reservations the current thread holds, of any budget.
thread_local int heldByThisThread = 0;

} // namespace

MemoryBudget::MemoryBudget(std::int64_t capacity)
    : capacity_(std::max<std::int64_t>(1, capacity)) {}

MemoryBudget::Reservation::Reservation(Reservation&& other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}

MemoryBudget::Reservation& MemoryBudget::Reservation::operator=(Reservation&& other) noexcept {
    if (this != &other) {
        release();
        owner_ = std::exchange(other.owner_, nullptr);
        bytes_ = std::exchange(other.bytes_, 0);
    }
    return *this;
}

MemoryBudget::Reservation::~Reservation() {
    release();
}

void MemoryBudget::Reservation::release() {
    if (owner_) {
        owner_->give(bytes_);
        --heldByThisThread;
    }
    owner_ = nullptr;
    bytes_ = 0;
}

MemoryBudget::Reservation MemoryBudget::reserve(std::int64_t bytes) {
    // Oversized requests are cut to the capacity so they can be granted once the budget is empty:
    // with 1 GiB capacity, a 1.5 GiB request reserves 1 GiB.
    const std::int64_t need = std::clamp<std::int64_t>(bytes, 0, capacity_);
    std::unique_lock lock(mutex_);
    if (heldByThisThread == 0) {
        const std::uint64_t ticket = nextTicket_++;
        // Later tickets wait behind this one even if theirs would fit.
        changed_.wait(lock, [&] { return serving_ == ticket && inUse_ + need <= capacity_; });
        ++serving_;
        // The next in line may fit as well.
        changed_.notify_all();
    }
    inUse_ += need;
    ++heldByThisThread;
    return Reservation(this, need);
}

void MemoryBudget::give(std::int64_t bytes) {
    {
        std::lock_guard lock(mutex_);
        inUse_ -= bytes;
    }
    changed_.notify_all();
}

std::int64_t MemoryBudget::inUse() const {
    std::lock_guard lock(mutex_);
    return inUse_;
}

int MemoryBudget::waiting() const {
    std::lock_guard lock(mutex_);
    return int(nextTicket_ - serving_);
}

std::int64_t decodeBudgetFor(std::int64_t physicalMemory) {
    constexpr std::int64_t kMiB = 1024 * 1024;
    // A quarter of physical memory, kept between 128 MiB and 1 GiB: 2 GiB gives 512 MiB, and 16
    // GiB is capped at 1 GiB.
    return std::clamp<std::int64_t>(physicalMemory / 4, 128 * kMiB, 1024 * kMiB);
}

MemoryBudget& decodeMemoryBudget() {
    // Built on first use; when sysconf fails, 4 GiB is assumed, which gives a 1 GiB budget.
    static MemoryBudget budget([] {
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGE_SIZE);
        const std::int64_t memory =
            pages > 0 && pageSize > 0 ? std::int64_t(pages) * pageSize : std::int64_t(4) << 30;
        return decodeBudgetFor(memory);
    }());
    return budget;
}

} // namespace palvo
