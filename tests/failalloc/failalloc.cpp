// Test-only replacement of the global allocation functions, linked into a
// build of the program that is otherwise the real one. It counts every
// allocation and makes the k-th fail, k taken from XCH_FAIL_ALLOC (unset or
// 0: none fails): the throwing forms then throw std::bad_alloc, the nothrow
// forms return null, exactly as they do when memory is exhausted. With
// XCH_COUNT_ALLOC naming a file, the number of allocations made is written
// there when the program ends normally, so that a test can fail each one in
// turn. Only allocations from the start of main count: what static objects
// of libraries allocate before it is beyond the program's reach (a failure
// there ends any C++ program). The build links with -Wl,--wrap=main, so the
// start of main is seen here.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

#include <fcntl.h>
#include <unistd.h>

namespace {

long allocations = 0;
long failAt = -1;  // not yet read

bool counting = false;  // main has begun

bool Fails() {
  if (!counting) return false;
  if (failAt < 0) {
    const char* k = std::getenv("XCH_FAIL_ALLOC");
    failAt = k != nullptr ? std::strtol(k, nullptr, 10) : 0;
  }
  return ++allocations == failAt;
}

void* Allocate(std::size_t size) {
  if (Fails()) return nullptr;
  return std::malloc(size != 0 ? size : 1);
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
  if (Fails()) return nullptr;
  void* p = nullptr;
  std::size_t a = static_cast<std::size_t>(align);
  if (a < sizeof(void*)) a = sizeof(void*);
  return posix_memalign(&p, a, size != 0 ? size : 1) == 0 ? p : nullptr;
}

// Written with plain system calls: the C library's streams may be gone by
// the time static objects are destroyed.
struct CountReport {
  ~CountReport() {
    const char* path = std::getenv("XCH_COUNT_ALLOC");
    if (path == nullptr) return;
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    char text[32];
    int n = std::snprintf(text, sizeof text, "%ld\n", allocations);
    if (n > 0) (void)!write(fd, text, static_cast<std::size_t>(n));
    close(fd);
  }
} countReport;

}  // namespace

extern "C" int __real_main(int argc, char** argv);

extern "C" int __wrap_main(int argc, char** argv) {
  counting = true;
  return __real_main(argc, argv);
}

void* operator new(std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t align) {
  if (void* p = AllocateAligned(size, align)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) {
  if (void* p = AllocateAligned(size, align)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, align);
}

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
