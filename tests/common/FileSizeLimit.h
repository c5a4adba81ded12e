#pragma once

#include <sys/resource.h>

#include <csignal>

// Lowers the largest file this process may write, as a full disk would: a
// write past it fails (SIGXFSZ is ignored for the while) instead of ending
// the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old);
        oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old;
        limit.rlim_cur = bytes;
        isActive = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool active() const { return isActive; }

private:
    rlimit old{};
    void (*oldHandler)(int) = nullptr;
    bool isActive = false;
};
