// Linked into the x86-64 Linux shared library only: the symbols of the C library that
// this system's headers bind to versions newer than glibc 2.28 (by the library's own code
// and by the C++ runtime linked into it) are taken at their 2.28 versions instead, so
// that the library loads on every system .NET supports. The linker sends the references
// here (--wrap, src/CMakeLists.txt); each one calls the oldest version of its function.
#include <pthread.h>
#include <sys/random.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

// The names are the linker's and the C library's own.
// NOLINTBEGIN(bugprone-reserved-identifier, readability-identifier-naming, cert-dcl37-c, cert-dcl51-cpp)
extern "C" {

// The stat family before 2.33 was __xstat and its kin with a version argument (1 on
// x86-64, whose struct stat the kernel's equals).
int hostkitOldFxstat(int version, int fd, struct stat* buffer);
int hostkitOldXstat(int version, const char* path, struct stat* buffer);
int hostkitOldLxstat(int version, const char* path, struct stat* buffer);
__asm__(".symver hostkitOldFxstat, __fxstat@GLIBC_2.2.5");
__asm__(".symver hostkitOldXstat, __xstat@GLIBC_2.2.5");
__asm__(".symver hostkitOldLxstat, __lxstat@GLIBC_2.2.5");

// The threads functions at their versions before they moved into the C library (2.34).
int hostkitOldPthreadOnce(pthread_once_t* once, void (*routine)());
int hostkitOldPthreadMutexTrylock(pthread_mutex_t* mutex);
int hostkitOldPthreadKeyCreate(pthread_key_t* key, void (*destructor)(void*));
void hostkitOldPthreadTestcancel();
__asm__(".symver hostkitOldPthreadOnce, pthread_once@GLIBC_2.2.5");
__asm__(".symver hostkitOldPthreadMutexTrylock, pthread_mutex_trylock@GLIBC_2.2.5");
__asm__(".symver hostkitOldPthreadKeyCreate, __pthread_key_create@GLIBC_2.2.5");
__asm__(".symver hostkitOldPthreadTestcancel, pthread_testcancel@GLIBC_2.2.5");

constexpr int kStatVersion = 1;

int __wrap_fstat(int fd, struct stat* buffer) { return hostkitOldFxstat(kStatVersion, fd, buffer); }
int __wrap_fstat64(int fd, struct stat* buffer) { return hostkitOldFxstat(kStatVersion, fd, buffer); }
int __wrap_stat(const char* path, struct stat* buffer) { return hostkitOldXstat(kStatVersion, path, buffer); }
int __wrap_lstat(const char* path, struct stat* buffer) { return hostkitOldLxstat(kStatVersion, path, buffer); }

int __wrap_pthread_once(pthread_once_t* once, void (*routine)()) { return hostkitOldPthreadOnce(once, routine); }
int __wrap_pthread_mutex_trylock(pthread_mutex_t* mutex) { return hostkitOldPthreadMutexTrylock(mutex); }
int __wrap___pthread_key_create(pthread_key_t* key, void (*destructor)(void*)) {
    return hostkitOldPthreadKeyCreate(key, destructor);
}
void __wrap_pthread_testcancel() { hostkitOldPthreadTestcancel(); }

// std::random_device's source (2.36): the kernel's random bytes (getrandom, 2.25).
std::uint32_t __wrap_arc4random() {
    std::uint32_t value = 0;
    unsigned char* bytes = reinterpret_cast<unsigned char*>(&value);
    std::size_t filled = 0;
    while (filled < sizeof value) {
        const ssize_t got = getrandom(bytes + filled, sizeof value - filled, 0);
        if (got > 0) {
            filled += static_cast<std::size_t>(got);
        } else if (errno != EINTR) {
            break;
        }
    }
    return value;
}

// The C++ runtime skips atomic reference counts while this says the process has one thread
// (2.32); never saying so only keeps them atomic.
char __wrap___libc_single_threaded = 0;

}  // extern "C"
// NOLINTEND(bugprone-reserved-identifier, readability-identifier-naming, cert-dcl37-c, cert-dcl51-cpp)

// The C++ runtime linked in keeps memory of its own for the life of its copy (the
// emergency buffer for exceptions thrown when memory is exhausted); an unload of the
// library gives it back. The host's C++ runtime is another copy and is not touched.
namespace __gnu_cxx {       // NOLINT(bugprone-reserved-identifier, cert-dcl37-c, cert-dcl51-cpp): the runtime's own
void __freeres() noexcept;  // NOLINT(bugprone-reserved-identifier, readability-identifier-naming, cert-dcl37-c,
                            // cert-dcl51-cpp)
}  // namespace __gnu_cxx

namespace {
__attribute__((destructor)) void releaseTheCxxRuntime() { __gnu_cxx::__freeres(); }
}  // namespace
