// Writing a file all or nothing: TAtomicFileWriter and WriteFileAtomically, kept in the platform
// layer so that its own file writers use them too.
#pragma once

#include "kolvex/platform/atomicfile.h"
