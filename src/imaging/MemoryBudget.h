#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace palvo {

// A number of bytes shared by every decode of the process: a decode whose
// memory does not follow its output size (a full-size read, a progressive
// JPEG's coefficients, a camera raw file) reserves what it will use before
// it starts and gives it back when it ends. Reservations are served in the
// order they were asked for; one larger than the whole budget waits until it
// can have the whole budget, so several decode threads never need more than
// the budget or the largest single decode, whichever is more. A thread
// that already holds a reservation is granted a further one at once, so
// nested decodes (a raw file's embedded JPEG) can never wait for
// themselves.
class MemoryBudget {
public:
    explicit MemoryBudget(std::int64_t capacity);
    MemoryBudget(const MemoryBudget&) = delete;
    MemoryBudget& operator=(const MemoryBudget&) = delete;

    class Reservation {
    public:
        Reservation() = default;
        Reservation(Reservation&& other) noexcept;
        Reservation& operator=(Reservation&& other) noexcept;
        ~Reservation();
        void release();
        [[nodiscard]] std::int64_t bytes() const { return bytes_; }

    private:
        friend class MemoryBudget;
        Reservation(MemoryBudget* owner, std::int64_t bytes) : owner_(owner), bytes_(bytes) {}
        MemoryBudget* owner_ = nullptr;
        std::int64_t bytes_ = 0;
    };

    // Blocks until the bytes (at most the whole budget) are free.
    [[nodiscard]] Reservation reserve(std::int64_t bytes);

    [[nodiscard]] std::int64_t capacity() const { return capacity_; }
    [[nodiscard]] std::int64_t inUse() const;
    [[nodiscard]] int waiting() const;

private:
    void give(std::int64_t bytes);

    const std::int64_t capacity_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::int64_t inUse_ = 0;
    std::uint64_t nextTicket_ = 0;
    std::uint64_t serving_ = 0;
};

// The budget for a machine with this much memory: 1 GiB, or a quarter of
// the memory on smaller machines, but never below 128 MiB.
[[nodiscard]] std::int64_t decodeBudgetFor(std::int64_t physicalMemory);

// The process's budget, sized for this machine.
[[nodiscard]] MemoryBudget& decodeMemoryBudget();

} // namespace palvo
