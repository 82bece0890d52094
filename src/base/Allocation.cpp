#include "base/Allocation.h"

#include "base/Error.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr std::uint32_t Unregistered = 0xFFFFFFFFu;

AllocCount WorkSpaceSize = ALLOC_COUNTER("WorkSpace");
MemStats* firstMS = nullptr;
int ShowAllocations = 0;

int megabytes(std::size_t space) {
    return static_cast<int>(space / 1000000);
}

void registerCounter(AllocCount* cnt) {
    cnt->TotalAlloc = 0;
    auto* node = static_cast<MemStats*>(
        allocate(sizeof(MemStats), &WorkSpaceSize, "Memory statistics pointer"));
    node->stat = cnt;
    node->next = firstMS;
    firstMS = node;
}

// A large block asks the kernel for pages of 2 MB: first touching hundreds of MB in pages of 4 KB
// costs a fault per page. The advice covers the block's whole mapping, from the page of its first
// byte (where the heap keeps the block's header) to its usable end: advice on a part would split
// the mapping into several areas, which the kernel cannot remap, so growing the block would copy
// all of it.
void preferHugePages(void* block) {
    static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = start & ~(page - 1);
    const std::uintptr_t end = start + malloc_usable_size(block);
    madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

AllocCount* counterOrGeneral(AllocCount* cnt) {
    return cnt ? cnt : &WorkSpaceSize;
}

// A zeroed block comes from calloc, which leaves fresh pages untouched where malloc and a fill
// would fault every one of them in.
void* obtain(std::size_t space, AllocCount* cnt, const char* name, bool zeroed) {
    if (space == 0) {
        space = 1;
    } else if (space > AllocRefuseLimit) {
        printErrorMessage("Attempt to allocate %d Mb for %s refused\n", megabytes(space), name);
        std::exit(1);
    } else if (space > AllocNoticeLimit) {
        printAllocMessage("Allocating %d Mb for %s\n", megabytes(space), name);
    }
    void* block = zeroed ? std::calloc(1, space) : std::malloc(space);
    if (!block) {
        printErrorMessage("Cannot allocate %s (space request %d)\n", name, static_cast<int>(space));
        std::exit(1);
    }
    if (space >= HugePageBlock)
        preferHugePages(block);
    // The general counter is charged directly, so it registers through its own node too.
    AllocCount* target = counterOrGeneral(cnt);
    if (target->TotalAlloc == Unregistered)
        registerCounter(target);
    target->TotalAlloc += static_cast<std::uint32_t>(space);
    if (ShowAllocations)
        printErrorMessage("Allocated %d bytes for %s\n", static_cast<int>(space), name);
    return block;
}

} // namespace

// The standard containers take their memory here too, so that a request the heap refuses ends the
// program as one of our own does, with what was asked, wherever the container stands (no code of
// the system catches an allocation that failed). The sanitizers keep their own.
#if !defined(__SANITIZE_ADDRESS__)
void* operator new(std::size_t space) {
    if (void* block = std::malloc(space == 0 ? 1 : space))
        return block;
    printErrorMessage("Cannot allocate memory (space request %zu)\n", space);
    std::exit(1);
}

void* operator new[](std::size_t space) {
    return ::operator new(space);
}

// Who asks without throwing handles a refusal himself (a sort tries a smaller buffer).
void* operator new(std::size_t space, const std::nothrow_t&) noexcept {
    return std::malloc(space == 0 ? 1 : space);
}

void* operator new[](std::size_t space, const std::nothrow_t&) noexcept {
    return std::malloc(space == 0 ? 1 : space);
}
#endif

AllocCount* generalAllocCounter() {
    return &WorkSpaceSize;
}

void* allocate(std::size_t space, AllocCount* cnt, const char* name) {
    return obtain(space, cnt, name, false);
}

void* allocateZeroed(std::size_t space, AllocCount* cnt, const char* name) {
    return obtain(space, cnt, name, true);
}

void* reallocate(void* pt, std::size_t space, std::size_t old, AllocCount* cnt, const char* name) {
    if (space > AllocRefuseLimit) {
        printErrorMessage("Attempt to reallocate more than %d Mb for %s refused \n",
                          megabytes(space), name);
        std::exit(1);
    }
    // A block of 0 bytes keeps 1 byte, as allocate gives it, so the pointer stays valid.
    std::size_t taken = space == 0 ? 1 : space;
    void* block = std::realloc(pt, taken);
    if (!block) {
        printErrorMessage("Cannot allocate %s\n", name);
        std::exit(1);
    }
    // A remapped block keeps its advice; a block that grew large or was copied asks here.
    if (taken >= HugePageBlock)
        preferHugePages(block);
    counterOrGeneral(cnt)->TotalAlloc += static_cast<std::uint32_t>(taken - old);
    if (ShowAllocations)
        printErrorMessage("Re-allocated %d bytes for %s (was %d bytes))\n", static_cast<int>(taken),
                          name, static_cast<int>(old));
    else if (space > AllocNoticeLimit)
        printAllocMessage("Re-allocated %d bytes for %s (was %d bytes))\n", static_cast<int>(space),
                          name, static_cast<int>(old));
    return block;
}

void freespace(void* pt, std::size_t space, AllocCount* cnt, const char* name) {
    if (!pt) {
        printErrorMessage("WARNING: attempt to free non-allocated space %s\n", name);
        return;
    }
    std::free(pt);
    counterOrGeneral(cnt)->TotalAlloc -= static_cast<std::uint32_t>(space);
    if (ShowAllocations)
        printErrorMessage("freed %d bytes for %s\n", static_cast<int>(space), name);
}

MemStats* getFirstMS() {
    return firstMS;
}

void setAllocTrace(int toggle) {
    ShowAllocations = toggle;
}

void AddMemStat(AllocCount* stat) {
    auto* node = static_cast<MemStats*>(
        allocate(sizeof(MemStats), &WorkSpaceSize, "Memory statistics pointer"));
    node->stat = stat;
    node->next = firstMS;
    firstMS = node;
}

void malloc_debug_private(int) {}

void testtt(int* x) {
    int i = x[0];
    std::printf("i=%d,x[i]=%d\n", i, x[i]);
}

void reportGuardDamage(bool front, const char* label) {
    if (front)
        printErrorMessage("!!!!!! underflow in allocation of %s\n", label);
    else
        printErrorMessage("!!!!!! overflow in allocation of %s\n", label);
}

void reportTaggedGuardDamage(int tag, bool front, const char* label, int found, int oldsize) {
    if (front) {
        printErrorMessage("CheckSpace at %d: underflow in allocation of %s\n", tag, label);
        return;
    }
    printErrorMessage("CheckSpace at %d: overflow in allocation of %s\n", tag, label);
    printErrorMessage("%d != %d  \n", found, static_cast<int>(GuardValues<char>::back));
    printErrorMessage("oldsize: %d\n", oldsize);
}
