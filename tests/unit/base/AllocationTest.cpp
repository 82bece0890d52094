/*
 * Checks the counted allocation calls and the guarded arrays by what they charge, print and leave
 * in memory. A block is charged to an AllocCount, and the list from getFirstMS shows which
 * counters are registered, so the helpers read the counter or walk that list. Counters outlive
 * their tests, since the list goes on pointing at them. Blocks are freed with the size they were
 * charged at, which lets a test expect a total of zero afterwards.
 */
#include "base/Allocation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::uint32_t total(const AllocCount& c) {
    return c.TotalAlloc;
}

bool isRegistered(const AllocCount* c) {
    for (MemStats* m = getFirstMS(); m; m = m->next)
        if (m->stat == c)
            return true;
    return false;
}

int registrations(const AllocCount* c) {
    int n = 0;
    for (MemStats* m = getFirstMS(); m; m = m->next)
        n += m->stat == c;
    return n;
}

// A counter not registered yet. The list of counters keeps one for the whole run, so each run of
// a test that watches the registration takes a new counter, which lives as long as the list.
AllocCount& freshCounter(const AllocCount& unregistered) {
    // A deque leaves its elements where they are when one is added at the end; a vector could move
    // them and leave the list with dangling pointers.
    static std::deque<AllocCount> counters;
    return counters.emplace_back(unregistered);
}

TEST(Allocation, ZeroBytesGivesOneChargedByte) {
    static AllocCount c = ALLOC_COUNTER("zero");
    void* p = allocate(0, &c, "zero block");
    ASSERT_NE(p, nullptr);
    static_cast<char*>(p)[0] = 'x';
    EXPECT_EQ(total(c), 1u);
    // Freed with size 1, the byte the request for 0 was charged, or the total would not return to
    // zero.
    freespace(p, 1, &c, "zero block");
    EXPECT_EQ(total(c), 0u);
}

TEST(Allocation, CounterRegistersOnceEvenAfterFallingBackToZero) {
    AllocCount& c = freshCounter(ALLOC_COUNTER("once"));
    EXPECT_FALSE(isRegistered(&c));
    void* p = allocate(100, &c, "a");
    EXPECT_EQ(registrations(&c), 1);
    freespace(p, 100, &c, "a");
    EXPECT_EQ(total(c), 0u);
    p = allocate(50, &c, "b");
    EXPECT_EQ(registrations(&c), 1);
    EXPECT_EQ(total(c), 50u);
    // The new size comes before the old one: 50 is taken off and 80 charged, so the total is 80
    // and not 130.
    p = reallocate(p, 80, 50, &c, "b");
    EXPECT_EQ(total(c), 80u);
    freespace(p, 80, &c, "b");
}

// Large enough to come as fresh pages, where the zeros are the kernel's; the small one comes
// from reused heap memory, which the allocation must clear itself.
TEST(Allocation, ZeroedBlocksHoldZerosAndAreChargedAsOthers) {
    static AllocCount c = ALLOC_COUNTER("zeroed");
    for (std::size_t bytes : {std::size_t{0}, std::size_t{40}, std::size_t{1} << 27}) {
        void* dirty = allocate(bytes, &c, "dirty");
        // The dirty block is filled and freed first, so that heap memory handed out again would
        // still hold 0x5a if nothing cleared it.
        std::memset(dirty, 0x5a, bytes == 0 ? 1 : bytes);
        freespace(dirty, bytes == 0 ? 1 : bytes, &c, "dirty");
        auto* p = static_cast<unsigned char*>(allocateZeroed(bytes, &c, "zeroed"));
        const std::size_t held = bytes == 0 ? 1 : bytes;
        EXPECT_EQ(total(c), held);
        EXPECT_TRUE(std::all_of(p, p + held, [](unsigned char b) { return b == 0; })) << bytes;
        freespace(p, held, &c, "zeroed");
        EXPECT_EQ(total(c), 0u);
    }
}

TEST(Allocation, FreeingNullWarnsAndChangesNothing) {
    static AllocCount c = ALLOC_COUNTER("null");
    void* p = allocate(10, &c, "x");
    testing::internal::CaptureStderr();
    freespace(nullptr, 10, &c, "nothing");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "WARNING: attempt to free non-allocated space nothing\n");
    EXPECT_EQ(total(c), 10u);
    freespace(p, 10, &c, "x");
}

TEST(Allocation, TraceShowsListNodeBeforeFirstAllocationOfFreshCounter) {
    AllocCount& c = freshCounter(ALLOC_COUNTER("traced"));
    // With a null counter the charge goes to the general one. Registering it here, while the trace
    // is off, keeps its own list node out of the three lines expected below.
    freespace(allocate(1, nullptr, "warm-up"), 1, nullptr, "warm-up"); // general counter first
    setAllocTrace(1);
    testing::internal::CaptureStderr();
    void* p = allocate(24, &c, "traced block");
    freespace(p, 24, &c, "traced block");
    std::string out = testing::internal::GetCapturedStderr();
    setAllocTrace(0);
    EXPECT_EQ(out, "Allocated " + std::to_string(sizeof(MemStats)) +
                       " bytes for Memory statistics pointer\n"
                       "Allocated 24 bytes for traced block\n"
                       "freed 24 bytes for traced block\n");
}

TEST(AllocationDeathTest, OversizedRequestEndsProgram) {
    static AllocCount c = ALLOC_COUNTER("big");
    // EXPECT_EXIT runs the statement in a child process, so the exit with status 1 does not end
    // the tests. The message counts a Mb as 1000000 bytes and drops the rest: 2100000001 gives
    // 2100.
    EXPECT_EXIT(allocate(2100000001u, &c, "huge"), testing::ExitedWithCode(1),
                "Attempt to allocate 2100 Mb for huge refused");
    EXPECT_EXIT(reallocate(nullptr, 2100000001u, 0, &c, "huge"), testing::ExitedWithCode(1),
                "Attempt to reallocate more than 2100 Mb for huge refused");
}

TEST(Allocation, NoticeAboveTheAnnouncementLimit) {
    static AllocCount c = ALLOC_COUNTER("notice");
    testing::internal::CaptureStderr();
    // The limit itself is silent and one byte more is announced, though both come to 210 Mb when
    // cut to whole Mb.
    void* p = allocate(210000000, &c, "exact");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    freespace(p, 210000000, &c, "exact");
    testing::internal::CaptureStderr();
    p = allocate(210000001, &c, "large");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Allocating 210 Mb for large\n");
    freespace(p, 210000001, &c, "large");
}

// The mapping area of the process that holds an address, as the kernel lists it.
struct Area {
    std::uintptr_t end = 0;
    bool hugePages = false; // advised to take huge pages
};

Area areaHolding(const void* address) {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    Area area;
    while (std::getline(smaps, line)) {
        std::uintptr_t low = 0;
        std::uintptr_t high = 0;
        // The head line of an area reads as two hexadecimal numbers with a dash between them. A
        // line such as "AnonHugePages:" gives the number A and then fails at the dash, so the
        // count is not 2.
        if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR " ", &low, &high) == 2) {
            inside = low <= at && at < high;
            if (inside)
                area.end = high;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            // Skips the 8 characters of "VmFlags:"; the flag hg marks an area advised to take huge
            // pages. The line belongs to the area whose head was read last, so the search can end
            // here.
            std::istringstream flags(line.substr(8));
            std::string flag;
            while (flags >> flag)
                area.hugePages |= flag == "hg";
            return area;
        }
    }
    return area;
}

// A large block, however obtained, lies in one area advised to take huge pages. Advice on a part
// of it would split its mapping, and the kernel cannot remap a range over several areas: growing
// the block would copy it whole.
TEST(Allocation, LargeBlockLiesInOneHugePageArea) {
    if (!std::filesystem::exists("/sys/kernel/mm/transparent_hugepage"))
        GTEST_SKIP() << "the kernel has no transparent huge pages";
    static AllocCount c = ALLOC_COUNTER("huge pages");
    const std::size_t large = HugePageBlock + 12345;
    struct Case {
        const char* how;
        std::size_t first; // 0: the block is obtained at its size
        bool zeroed;
        std::size_t size;
    };
    for (const Case& k : {Case{"allocated", 0, false, large}, Case{"zeroed", 0, true, large},
                          Case{"grown from a small block", HugePageBlock / 2, false, large},
                          Case{"grown from a large block", large, false, 2 * large}}) {
        void* p = nullptr;
        if (k.first == 0) {
            p = k.zeroed ? allocateZeroed(k.size, &c, k.how) : allocate(k.size, &c, k.how);
        } else {
            p = allocate(k.first, &c, k.how);
            // Marks the last byte of the old block, the one lost first if the growth copied too
            // little.
            static_cast<char*>(p)[k.first - 1] = 'x';
            p = reallocate(p, k.size, k.first, &c, k.how);
            EXPECT_EQ(static_cast<char*>(p)[k.first - 1], 'x') << k.how;
        }
        const Area area = areaHolding(p);
        // areaHolding found the area by the block's first byte, so an end at or past the block's
        // own end puts the whole block in that one area.
        EXPECT_GE(area.end, reinterpret_cast<std::uintptr_t>(p) + k.size) << k.how;
        EXPECT_TRUE(area.hugePages) << k.how;
        freespace(p, k.size, &c, k.how);
    }
    EXPECT_EQ(total(c), 0u);
}

TEST(GuardedArray, WritesInsideTheReservationKeepGuards) {
    GuardedArray<int> a("a");
    int* x = a.reserve(5);
    for (int i = 0; i < 5; ++i)
        x[i] = i;
    testing::internal::CaptureStderr();
    a.check();
    a.reserve(3); // fewer elements keep the block and move the end guard down
    EXPECT_EQ(x, a.X);
    EXPECT_EQ(a.X[3], 888888888);
    a.release();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(a.X, nullptr);
    EXPECT_EQ(a.X_size, 0);
}

TEST(GuardedArray, DamagedGuardsAreReportedAndTheRunGoesOn) {
    GuardedArray<char> c("charBuffer");
    c.reserve(4);
    // Index 4 is the end guard of 4 elements and index -1 the guard before them. The next reserve
    // checks both, though the size asked for is unchanged.
    c.X[4] = 'q';
    c.X[-1] = 'q';
    testing::internal::CaptureStderr();
    c.reserve(4);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "!!!!!! underflow in allocation of charBuffer\n"
              "!!!!!! overflow in allocation of charBuffer\n");
}

TEST(GuardedArray, GrowsWithSlackAndKeepsContents) {
    static AllocCount c = ALLOC_COUNTER("growth");
    GuardedArray<double> d("d", &c);
    d.reserve(2);
    // Ten elements of slack come with each growth here: 2 asked gives 12, and 13 gives 23. The
    // charge adds the two guards, 12 + 2 = 14 doubles and then 23 + 2 = 25.
    EXPECT_EQ(d.X_size, 12);
    EXPECT_EQ(total(c), 14 * sizeof(double));
    d.X[0] = 1.5;
    d.X[1] = -2.5;
    d.reserve(12); // within the slack: no reallocation
    EXPECT_EQ(d.X_size, 12);
    d.reserve(13);
    EXPECT_EQ(d.X_size, 23);
    EXPECT_EQ(d.X_req, 23);
    EXPECT_EQ(total(c), 25 * sizeof(double));
    EXPECT_EQ(d.X[0], 1.5);
    EXPECT_EQ(d.X[1], -2.5);
    EXPECT_EQ(d.X[-1], 777777777.0);
    d.release();
    EXPECT_EQ(total(c), 0u);
}

TEST(GuardedArray, PointerGuardsAreNull) {
    GuardedArray<void*> p("p");
    p.reserve(3);
    EXPECT_EQ(p.X[-1], nullptr);
    EXPECT_EQ(p.X[3], nullptr);
}

} // namespace
