#pragma once
// Counts every heap allocation of a test program by replacing the global
// allocator, so a test can check that a steady frame allocates nothing.
// Include it in exactly one file of a test program. The sanitizer builds own
// the allocator: there LUMO_ALLOCATOR_OWNED is defined and nothing is replaced.

#if defined(__SANITIZE_ADDRESS__)
#define LUMO_ALLOCATOR_OWNED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMO_ALLOCATOR_OWNED 1
#endif
#endif

#ifndef LUMO_ALLOCATOR_OWNED

#include <atomic>
#include <cstdlib>
#include <new>

namespace counting_allocator {
inline std::atomic<long> allocations{0};
}  // namespace counting_allocator

void* operator new(std::size_t size) {
    ++counting_allocator::allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++counting_allocator::allocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
// Every operator new above takes its memory from malloc; GCC sees only the
// new-expression and the free, and warns of a mismatch that is not there.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#endif
