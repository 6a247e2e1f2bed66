#pragma once

// Counts every allocation and release made on a thread while an AllocationCounter lives on it,
// by replacing the global allocation functions (and, on glibc, the C allocator). Include it in
// exactly one source file of a program.

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<long> allocationCount { 0 }, releaseCount { 0 };
thread_local bool countingOnThisThread = false;

void noteAllocation() noexcept
{
    if (countingOnThisThread)
        allocationCount.fetch_add (1, std::memory_order_relaxed);
}

void noteRelease (void* p) noexcept
{
    if (p != nullptr && countingOnThisThread)
        releaseCount.fetch_add (1, std::memory_order_relaxed);
}

void* allocate (std::size_t size, std::size_t alignment = 0) noexcept
{
    noteAllocation();

    if (alignment <= alignof (std::max_align_t))
        return std::malloc (size == 0 ? 1 : size);

    return std::aligned_alloc (alignment, (size + alignment - 1) / alignment * alignment);
}

void release (void* p) noexcept
{
    noteRelease (p);
    std::free (p);
}

// Counts allocations and releases on this thread for its lifetime.
struct AllocationCounter
{
    AllocationCounter()
    {
        allocationCount = 0;
        releaseCount = 0;
        countingOnThisThread = true;
    }

    ~AllocationCounter() { countingOnThisThread = false; }

    long allocations() const { return allocationCount.load(); }
    long releases() const    { return releaseCount.load(); }
};
} // namespace

//==============================================================================
// Global operator new and delete, counted.
void* operator new (std::size_t size)
{
    if (auto* p = allocate (size))
        return p;

    throw std::bad_alloc();
}

void* operator new[] (std::size_t size)
{
    if (auto* p = allocate (size))
        return p;

    throw std::bad_alloc();
}

void* operator new (std::size_t size, std::align_val_t alignment)
{
    if (auto* p = allocate (size, (std::size_t) alignment))
        return p;

    throw std::bad_alloc();
}

void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    if (auto* p = allocate (size, (std::size_t) alignment))
        return p;

    throw std::bad_alloc();
}

void* operator new (std::size_t size, const std::nothrow_t&) noexcept   { return allocate (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept   { return allocate (size, (std::size_t) a); }
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocate (size, (std::size_t) a); }

void operator delete (void* p) noexcept                                   { release (p); }
void operator delete[] (void* p) noexcept                                 { release (p); }
void operator delete (void* p, std::size_t) noexcept                      { release (p); }
void operator delete[] (void* p, std::size_t) noexcept                    { release (p); }
void operator delete (void* p, std::align_val_t) noexcept                 { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept               { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept    { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept  { release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept            { release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept          { release (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept   { release (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }

//==============================================================================
// The C allocator too, on glibc, forwarding to its own entry points. AddressSanitizer
// brings its own allocator, so under it only operator new and delete are counted.
#if defined (__GLIBC__) && ! defined (__SANITIZE_ADDRESS__)
 #define QUAVEL_COUNTS_MALLOC 1

extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
void __libc_free (void*);

void* malloc (std::size_t size) noexcept
{
    noteAllocation();
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size) noexcept
{
    noteAllocation();
    return __libc_calloc (count, size);
}

// A new block in place of the old one: an allocation, and the old block's release.
void* realloc (void* p, std::size_t size) noexcept
{
    noteAllocation();
    noteRelease (p);
    return __libc_realloc (p, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

void free (void* p) noexcept
{
    noteRelease (p);
    __libc_free (p);
}
}
#else
 #define QUAVEL_COUNTS_MALLOC 0
#endif
