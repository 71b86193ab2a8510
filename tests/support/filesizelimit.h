// A limit on the size of the files this process writes, for tests of failed writes.
#pragma once

#include <csignal>
#include <sys/resource.h>

namespace vq::test {

// Files of this process may not grow past ALimit bytes while the scope lives: writes beyond
// fail with EFBIG, as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t ALimit) {
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &FSaved);
        rlimit small = FSaved;
        small.rlim_cur = ALimit;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() { Lift(); }
    void Lift() {
        if (FLifted) return;
        ::setrlimit(RLIMIT_FSIZE, &FSaved);
        std::signal(SIGXFSZ, FOldHandler);
        FLifted = true;
    }

private:
    rlimit FSaved{};
    void (*FOldHandler)(int) = nullptr;
    bool FLifted = false;
};

} // namespace vq::test
