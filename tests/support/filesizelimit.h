#pragma once

#include <csignal>
#include <sys/resource.h>

// While it lives, no file of this process grows past maxBytes: a write that would is cut
// short there (as on a full disk) and fails with EFBIG instead of ending the process. The
// limit and the signal's handling come back on destruction, even when a check fails.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t maxBytes)
    {
        ok = getrlimit(RLIMIT_FSIZE, &saved) == 0;
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{maxBytes, saved.rlim_max};
        ok = ok && setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool isValid() const { return ok; }

private:
    rlimit saved{};
    void (*previousHandler)(int) = nullptr;
    bool ok = false;
};
