// Replaces the global allocation functions so that running out of memory anywhere in the
// process writes one line with the size that failed and aborts at once, instead of unwinding
// through code that cannot cope with it.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

// Formats into a stack buffer and writes with write(2), which needs no heap memory, so reporting
// the failure does not itself allocate before the abort.
[[noreturn]] void allocationFailed(std::size_t size) {
    char line[80];
    const int length =
        std::snprintf(line, sizeof line, "memory allocation of %zu bytes failed\n", size);
    if (length > 0) [[maybe_unused]]
        auto written = ::write(STDERR_FILENO, line, length);
    std::abort();
}

void* allocate(std::size_t size) {
    // A zero-byte request is raised to one byte because malloc(0) may return null, which would be
    // taken for a failure.
    if (size == 0) size = 1;
    void* memory = std::malloc(size);
    if (memory == nullptr) allocationFailed(size);
    return memory;
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
    if (size == 0) size = 1;
    void* memory = nullptr;
    // posix_memalign needs an alignment that is a multiple of sizeof(void*), so smaller requested
    // alignments are raised to it.
    const std::size_t align = std::max(static_cast<std::size_t>(alignment), sizeof(void*));
    // Failure shows in the return value, not in the pointer, which is left unset.
    if (posix_memalign(&memory, align, size) != 0) allocationFailed(size);
    return memory;
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocateAligned(size, alignment);
}
// The nothrow forms abort on failure too, so they never return null.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }

// Every form releases with free, which matches both malloc and posix_memalign, so the size and
// alignment arguments are not needed.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
