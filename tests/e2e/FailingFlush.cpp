// Preloaded into boxpair: its third and later flushes of standard output fail, each with the
// errno that FAILING_FLUSH_ERRNO gives, or, for 0, without a word (errno as it was). The flushes
// before succeed and leave errno set, as a library may on success, so that a program that
// reports errno must have cleared it before the write that failed.

#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

extern "C" int fflush(std::FILE* stream)
{
    using Flush = int (*)(std::FILE*);
    static const auto realFlush = reinterpret_cast<Flush>(dlsym(RTLD_NEXT, "fflush"));
    static int flushes = 0;
    if (stream != stdout || ++flushes < 3) {
        const int result = realFlush(stream);
        errno = EAGAIN;
        return result;
    }
    const char* const chosen = std::getenv("FAILING_FLUSH_ERRNO");
    const int cause = chosen != nullptr ? std::atoi(chosen) : 0;
    if (cause != 0)
        errno = cause;
    return EOF;
}
