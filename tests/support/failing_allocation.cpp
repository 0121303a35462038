// Memory that runs out, preloaded into a program: its allocations fail as
// the environment says, the way they fail where memory or the address space
// is used up (a null pointer, errno ENOMEM).
//   FAIL_ALLOCATION_AFTER=N     the first N allocations succeed, every later
//                               one fails;
//   FAIL_ALLOCATION_ABOVE=SIZE  every allocation of more than SIZE bytes fails.
// Counted are the allocations from the moment this library is loaded, after
// the runtime libraries that the program needs have set themselves up:
// those are the program's own, its static objects' included. Every call of
// malloc, calloc, realloc (to a larger size or a new block), aligned_alloc,
// posix_memalign, memalign, valloc and pvalloc is one, and so is every
// operator new, which this library takes to itself as well. What does not
// fail goes on to the allocator after this library, or to glibc's own while
// that one is not yet found.
//
// The terminfo library (ncurses' libtinfo) is spared: its allocations, and
// those made for it during its setupterm, tigetstr, tigetflag and tigetnum,
// neither fail nor count. It does not survive one that fails (6.4 reads the
// null that a failed copy of TERM gives it, and ends the program with "Out
// of memory" where its own fail), which no program that uses it can mend;
// the programs call it only while they set their terminal up.
#include <dlfcn.h>
#include <link.h>
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {

struct Allocator {
  void* (*malloc)(std::size_t) = nullptr;
  void* (*calloc)(std::size_t, std::size_t) = nullptr;
  void* (*realloc)(void*, std::size_t) = nullptr;
  void* (*memalign)(std::size_t, std::size_t) = nullptr;
};

Allocator next;
// While the next allocator is looked up, glibc's serves.
bool lookingUp = false;

bool armed = false;
std::uint64_t allowed = UINT64_MAX;  // successful allocations left
std::size_t largest = SIZE_MAX;      // bytes that one allocation may ask for
std::atomic<std::uint64_t> granted{0};

const Allocator& nextAllocator() {
  if (next.malloc == nullptr && !lookingUp) {
    lookingUp = true;
    Allocator found;
    found.malloc = reinterpret_cast<void* (*)(std::size_t)>(::dlsym(RTLD_NEXT, "malloc"));
    found.calloc =
        reinterpret_cast<void* (*)(std::size_t, std::size_t)>(::dlsym(RTLD_NEXT, "calloc"));
    found.realloc = reinterpret_cast<void* (*)(void*, std::size_t)>(::dlsym(RTLD_NEXT, "realloc"));
    found.memalign =
        reinterpret_cast<void* (*)(std::size_t, std::size_t)>(::dlsym(RTLD_NEXT, "memalign"));
    if (found.malloc != nullptr && found.calloc != nullptr && found.realloc != nullptr &&
        found.memalign != nullptr) {
      next = found;
    }
    lookingUp = false;
  }
  return next;
}

// The terminfo library's code, and whether a call of it is under way.
std::uintptr_t terminfoStart = 0, terminfoEnd = 0;
thread_local int inTerminfo = 0;

int findTerminfo(dl_phdr_info* object, std::size_t, void*) {
  if (object->dlpi_name == nullptr || std::strstr(object->dlpi_name, "libtinfo") == nullptr) {
    return 0;
  }
  for (int at = 0; at < object->dlpi_phnum; ++at) {
    const ElfW(Phdr)& segment = object->dlpi_phdr[at];
    if (segment.p_type != PT_LOAD || (segment.p_flags & PF_X) == 0) continue;
    terminfoStart = object->dlpi_addr + segment.p_vaddr;
    terminfoEnd = terminfoStart + segment.p_memsz;
  }
  return 1;
}

bool spared(const void* caller) {
  const auto at = reinterpret_cast<std::uintptr_t>(caller);
  return inTerminfo > 0 || (at >= terminfoStart && at < terminfoEnd);
}

std::uint64_t number(const char* text, std::uint64_t otherwise) {
  if (text == nullptr || *text == '\0') return otherwise;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  return *end == '\0' ? value : otherwise;
}

[[gnu::constructor]] void arm() {
  nextAllocator();
  ::dl_iterate_phdr(findTerminfo, nullptr);
  allowed = number(std::getenv("FAIL_ALLOCATION_AFTER"), UINT64_MAX);
  largest = static_cast<std::size_t>(number(std::getenv("FAIL_ALLOCATION_ABOVE"), SIZE_MAX));
  armed = true;
}

// Whether an allocation of size bytes for the caller is granted; counts it.
bool grant(std::size_t size, const void* caller) {
  if (!armed || spared(caller)) return true;
  if (size > largest || granted.fetch_add(1) >= allowed) {
    errno = ENOMEM;
    return false;
  }
  return true;
}

bool overflows(std::size_t count, std::size_t size) {
  std::size_t total = 0;
  return __builtin_mul_overflow(count, size, &total);
}

}  // namespace

namespace {

void* allocateFor(const void* caller, std::size_t size) {
  if (!grant(size, caller)) return nullptr;
  const Allocator& use = nextAllocator();
  return use.malloc != nullptr ? use.malloc(size) : __libc_malloc(size);
}

}  // namespace

extern "C" void* malloc(std::size_t size) {
  return allocateFor(__builtin_return_address(0), size);
}

extern "C" void* calloc(std::size_t count, std::size_t size) {
  const std::size_t total = overflows(count, size) ? SIZE_MAX : count * size;
  if (!grant(total, __builtin_return_address(0))) return nullptr;
  const Allocator& use = nextAllocator();
  return use.calloc != nullptr ? use.calloc(count, size) : __libc_calloc(count, size);
}

extern "C" void* realloc(void* block, std::size_t size) {
  // A block made smaller, or freed, takes no new memory.
  const bool grows = block == nullptr || size > ::malloc_usable_size(block);
  if (grows && size != 0 && !grant(size, __builtin_return_address(0))) return nullptr;
  const Allocator& use = nextAllocator();
  return use.realloc != nullptr ? use.realloc(block, size) : __libc_realloc(block, size);
}

namespace {

void* alignedFor(const void* caller, std::size_t alignment, std::size_t size) {
  if (!grant(size, caller)) return nullptr;
  const Allocator& use = nextAllocator();
  return use.memalign != nullptr ? use.memalign(alignment, size) : __libc_memalign(alignment, size);
}

std::size_t pageSize() {
  return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

}  // namespace

extern "C" void* memalign(std::size_t alignment, std::size_t size) {
  return alignedFor(__builtin_return_address(0), alignment, size);
}

extern "C" void* aligned_alloc(std::size_t alignment, std::size_t size) {
  return alignedFor(__builtin_return_address(0), alignment, size);
}

extern "C" int posix_memalign(void** result, std::size_t alignment, std::size_t size) {
  void* block = alignedFor(__builtin_return_address(0), alignment, size);
  if (block == nullptr) return ENOMEM;
  *result = block;
  return 0;
}

extern "C" void* valloc(std::size_t size) {
  return alignedFor(__builtin_return_address(0), pageSize(), size);
}

extern "C" void* pvalloc(std::size_t size) {
  const std::size_t page = pageSize();
  return alignedFor(__builtin_return_address(0), page, (size + page - 1) / page * page);
}

// The terminfo library's calls that the programs make with fixed arguments,
// spared as said above; tiparm's allocations are its own, spared by where
// they come from.
namespace {

template <typename Function>
Function nextTerminfo(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

struct InTerminfo {
  InTerminfo() { ++inTerminfo; }
  ~InTerminfo() { --inTerminfo; }
  InTerminfo(const InTerminfo&) = delete;
  InTerminfo& operator=(const InTerminfo&) = delete;
};

}  // namespace

extern "C" int setupterm(const char* name, int handle, int* status) {
  static const auto next = nextTerminfo<int (*)(const char*, int, int*)>("setupterm");
  InTerminfo spared;
  return next(name, handle, status);
}

extern "C" char* tigetstr(const char* name) {
  static const auto next = nextTerminfo<char* (*)(const char*)>("tigetstr");
  InTerminfo spared;
  return next(name);
}

extern "C" int tigetflag(const char* name) {
  static const auto next = nextTerminfo<int (*)(const char*)>("tigetflag");
  InTerminfo spared;
  return next(name);
}

extern "C" int tigetnum(const char* name) {
  static const auto next = nextTerminfo<int (*)(const char*)>("tigetnum");
  InTerminfo spared;
  return next(name);
}

// operator new, which a build with the sanitizers takes from their runtime
// rather than from malloc: here, in every build, it takes its memory from
// the allocations above, so that those fail as the others do. operator
// delete gives it back to the allocator after this library.
namespace {

void* newFor(const void* caller, std::size_t size, std::size_t alignment) {
  if (size == 0) size = 1;
  for (;;) {
    void* block = alignment <= alignof(std::max_align_t) ? allocateFor(caller, size)
                                                         : alignedFor(caller, alignment, size);
    if (block != nullptr) return block;
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

void* newFor(const void* caller, std::size_t size, std::size_t alignment,
             const std::nothrow_t&) noexcept {
  try {
    return newFor(caller, size, alignment);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

constexpr std::size_t kPlain = alignof(std::max_align_t);

}  // namespace

void* operator new(std::size_t size) {
  return newFor(__builtin_return_address(0), size, kPlain);
}
void* operator new[](std::size_t size) {
  return newFor(__builtin_return_address(0), size, kPlain);
}
void* operator new(std::size_t size, const std::nothrow_t& tag) noexcept {
  return newFor(__builtin_return_address(0), size, kPlain, tag);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return newFor(__builtin_return_address(0), size, kPlain, tag);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return newFor(__builtin_return_address(0), size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return newFor(__builtin_return_address(0), size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment,
                   const std::nothrow_t& tag) noexcept {
  return newFor(__builtin_return_address(0), size, static_cast<std::size_t>(alignment), tag);
}
void* operator new[](std::size_t size, std::align_val_t alignment,
                     const std::nothrow_t& tag) noexcept {
  return newFor(__builtin_return_address(0), size, static_cast<std::size_t>(alignment), tag);
}

void operator delete(void* block) noexcept {
  std::free(block);
}
void operator delete[](void* block) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  std::free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
  std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
  std::free(block);
}
void operator delete(void* block, std::align_val_t) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
  std::free(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(block);
}
