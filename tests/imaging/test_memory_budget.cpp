// The decode budget shared by decoding threads.
#include "imaging/MemoryBudget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace palvo;

namespace {

// Waits for a condition another thread brings about; fails after a minute.
template <typename Condition> bool waitFor(Condition condition) {
    // A busy wait with yield until the other thread gets there. The one-minute limit turns a hang
    // into a failed assertion.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::yield();
    }
    return true;
}

} // namespace

// 600 + 600 exceeds 1000, so the second reservation blocks. waiting() counts the threads blocked
// in reserve.
TEST(MemoryBudget, ASecondReservationWaitsUntilTheFirstIsGivenBack) {
    MemoryBudget budget(1000);
    auto first = budget.reserve(600);
    EXPECT_EQ(budget.inUse(), 600);
    std::atomic<bool> granted{false};
    std::thread other([&] {
        auto second = budget.reserve(600);
        granted = true;
    });
    ASSERT_TRUE(waitFor([&] { return budget.waiting() == 1; }));
    EXPECT_FALSE(granted);
    EXPECT_EQ(budget.inUse(), 600);
    first.release();
    ASSERT_TRUE(waitFor([&] { return granted.load(); }));
    other.join();
    // The second reservation is given back when it goes out of scope at the end of the thread, so
    // nothing stays in use.
    EXPECT_EQ(budget.inUse(), 0);
}

// A request of 5000 is capped to 1000, the whole budget, and waits until nothing else is held. The
// later request of 100 would fit beside the first 100, but it is served after the large one, in
// the order of asking.
TEST(MemoryBudget, OneLargerThanTheBudgetWaitsForTheWholeBudgetAndSmallOnesQueueBehindIt) {
    MemoryBudget budget(1000);
    auto small = budget.reserve(100);
    std::atomic<int> order{0};
    std::atomic<int> hugeAt{0};
    std::atomic<int> laterAt{0};
    std::thread huge([&] {
        auto r = budget.reserve(5000); // held as the whole budget
        hugeAt = ++order;
        EXPECT_EQ(r.bytes(), 1000);
    });
    ASSERT_TRUE(waitFor([&] { return budget.waiting() == 1; }));
    std::thread later([&] {
        auto r = budget.reserve(100); // would fit, but asked after the large one
        laterAt = ++order;
    });
    ASSERT_TRUE(waitFor([&] { return budget.waiting() == 2; }));
    // Neither blocked reservation has been granted while the small one is still held.
    EXPECT_EQ(order.load(), 0);
    small.release();
    huge.join();
    later.join();
    EXPECT_EQ(hugeAt.load(), 1);
    EXPECT_EQ(laterAt.load(), 2);
    EXPECT_EQ(budget.inUse(), 0);
}

// Reserving again on a thread that already holds a reservation is granted at once, even past the
// capacity: here 1500 of 1000 are in use.
TEST(MemoryBudget, ANestedReservationOnTheSameThreadNeverWaits) {
    MemoryBudget budget(1000);
    auto outer = budget.reserve(1000);
    auto inner = budget.reserve(500); // would deadlock if it waited
    EXPECT_EQ(budget.inUse(), 1500);
    inner.release();
    outer.release();
    EXPECT_EQ(budget.inUse(), 0);
}

// Machine memory of 64 GiB gives 1 GiB, 2 GiB gives 512 MiB, and 256 MiB gives 128 MiB. The shared
// budget's capacity stays between 128 MiB and 1 GiB.
TEST(MemoryBudget, SizedByTheMachinesMemory) {
    constexpr std::int64_t MiB = 1024 * 1024;
    EXPECT_EQ(decodeBudgetFor(64 * 1024 * MiB), 1024 * MiB);
    EXPECT_EQ(decodeBudgetFor(2 * 1024 * MiB), 512 * MiB);
    EXPECT_EQ(decodeBudgetFor(256 * MiB), 128 * MiB);
    EXPECT_GE(decodeMemoryBudget().capacity(), 128 * MiB);
    EXPECT_LE(decodeMemoryBudget().capacity(), 1024 * MiB);
}
