// Registers the temporary files named on the command line and exits normally, so a test can see
// that program exit deletes them and that module start deleted the log of the previous run.
#include "kolvex/utils/tempfiles.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        vq::RegisterTempFile(argv[i]);
    return 0;
}
