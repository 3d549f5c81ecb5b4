#include "RunLimits.h"

#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

namespace kestrel::thumbnailer {

namespace {

// Read by the signal handler, which may call nothing but async-signal-safe functions.
char partialOutput[4096];
volatile std::sig_atomic_t hasPartialOutput = 0;

void onTimeUp(int)
{
    if (hasPartialOutput)
        ::unlink(partialOutput);
    static const char message[] = "kestrel-thumbnailer: the picture took too long to draw\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, message, sizeof message - 1);
    ::_exit(1);
}

// The sanitizers reserve terabytes of address space for their bookkeeping: no cap there.
constexpr bool kAddressSpaceCanBeCapped =
#if defined(__SANITIZE_ADDRESS__)
    false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    false;
#else
    true;
#endif
#else
    true;
#endif

} // namespace

void limitTimeAndMemory(int seconds, long long addressSpaceBytes)
{
    std::signal(SIGALRM, onTimeUp);
    ::alarm(unsigned(seconds));
    if (kAddressSpaceCanBeCapped) {
        const rlimit cap{rlim_t(addressSpaceBytes), rlim_t(addressSpaceBytes)};
        ::setrlimit(RLIMIT_AS, &cap);
    }
}

void setPartialOutput(const QByteArray& nativePath)
{
    hasPartialOutput = 0;
    if (nativePath.isEmpty() || std::size_t(nativePath.size()) >= sizeof partialOutput)
        return;
    std::memcpy(partialOutput, nativePath.constData(), std::size_t(nativePath.size()) + 1);
    hasPartialOutput = 1;
}

} // namespace kestrel::thumbnailer
