// Makes file writes of the test process fail, even for root, whom
// permissions do not stop: while it lives, no file may grow past a few bytes.
#pragma once

#include <sys/resource.h>

#include <csignal>

class TinyFileSizeLimit
{
public:
    TinyFileSizeLimit()
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tiny = saved_;
        tiny.rlim_cur = 16;
        setrlimit(RLIMIT_FSIZE, &tiny);
    }
    ~TinyFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    TinyFileSizeLimit(const TinyFileSizeLimit &) = delete;
    TinyFileSizeLimit &operator=(const TinyFileSizeLimit &) = delete;

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};
