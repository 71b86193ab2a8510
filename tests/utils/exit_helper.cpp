// Registers the temporary files named on the command line and exits normally, so a test can see
// that program exit deletes them and that module start deleted the log of the previous run.
// "--tempdir" prints TempDir instead; "--atomic FILE" leaves a write to FILE unfinished;
// "--raise N" ends the program by signal N with the exit-cleanup handlers installed.
#include "kolvex/platform/exitcleanup.h"
#include "kolvex/platform/stream.h"
#include "kolvex/utils/atomicfile.h"
#include "kolvex/utils/tempfiles.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

int main(int argc, char** argv) {
    std::unique_ptr<vq::TAtomicFileWriter> unfinished;
    int signal = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--tempdir") == 0) {
            std::printf("%s\n", vq::TempDir.c_str());
        } else if (std::strcmp(argv[i], "--atomic") == 0 && i + 1 < argc) {
            unfinished = std::make_unique<vq::TAtomicFileWriter>(argv[++i]);
            unfinished->Stream().WriteBuffer("partial", 7);
        } else if (std::strcmp(argv[i], "--raise") == 0 && i + 1 < argc) {
            signal = std::atoi(argv[++i]);
        } else {
            vq::RegisterTempFile(argv[i]);
        }
    }
    if (signal != 0) {
        vq::InstallExitCleanupHandlers();
        std::raise(signal);
        return 99; // not reached: the signal ends the program
    }
    return 0;
}
