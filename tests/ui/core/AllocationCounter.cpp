/*
 * Counts every heap allocation made through operator new, so a test can read AllocationCount
 * before and after a frame and require a difference of 0. Every form of new goes through Take or
 * TakeAligned. Both raise one atomic counter and get memory from malloc or posix_memalign, and
 * every delete returns it with free, which accepts memory from either. Frees are not counted, so
 * the count only grows.
 */
#include "ui/core/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

// Every form of operator new and delete is replaced, so that memory taken by
// one form is always given back through the matching replacement (a library
// calling the no-throw or aligned forms would otherwise mix allocators).

namespace {

// Atomic, so allocations made on other threads are counted without a data race.
std::atomic<long> allocations{0};

void* Take(std::size_t size) noexcept {
    ++allocations;
    // A zero-size request still takes 1 byte, so new returns a distinct non-null pointer.
    return std::malloc(size != 0 ? size : 1);
}

void* TakeAligned(std::size_t size, std::align_val_t align) noexcept {
    ++allocations;
    // posix_memalign needs an alignment that is a multiple of sizeof(void*), so smaller requested
    // alignments are raised to it.
    const std::size_t a = static_cast<std::size_t>(align) < sizeof(void*) ? sizeof(void*) : static_cast<std::size_t>(align);
    void* p = nullptr;
    // A failure gives null, and the throwing forms turn that null into std::bad_alloc.
    return posix_memalign(&p, a, size != 0 ? size : 1) == 0 ? p : nullptr;
}

void* TakeOrThrow(std::size_t size) {
    if (void* p = Take(size)) return p;
    throw std::bad_alloc();
}

void* TakeAlignedOrThrow(std::size_t size, std::align_val_t align) {
    if (void* p = TakeAligned(size, align)) return p;
    throw std::bad_alloc();
}

}  // namespace

long AllocationCount() { return allocations.load(); }

void* operator new(std::size_t size) { return TakeOrThrow(size); }
void* operator new[](std::size_t size) { return TakeOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Take(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Take(size); }
void* operator new(std::size_t size, std::align_val_t align) { return TakeAlignedOrThrow(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return TakeAlignedOrThrow(size, align); }
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return TakeAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return TakeAligned(size, align);
}

// The sized and aligned forms ignore their extra arguments, because free needs only the pointer.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
