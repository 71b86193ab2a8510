// Exceptions of the platform layer: one base carrying the message, and the kinds callers tell
// apart.
#pragma once

#include <stdexcept>
#include <string>

namespace vq {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// The silent abort: the user cancelled, or an error that was already reported.
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
    explicit EAbort(const std::string& message) : Exception(message) {}
};

// Stream failures.
class EStreamError : public Exception {
    using Exception::Exception;
};
class EReadError : public EStreamError {
public:
    EReadError() : EStreamError("Stream read error") {}
    explicit EReadError(const std::string& message) : EStreamError(message) {}
};
class EWriteError : public EStreamError {
public:
    EWriteError() : EStreamError("Stream write error") {}
    explicit EWriteError(const std::string& message) : EStreamError(message) {}
};
class EFCreateError : public EStreamError {
    using EStreamError::EStreamError;
};
class EFOpenError : public EStreamError {
    using EStreamError::EStreamError;
};

class EInOutError : public Exception {
    using Exception::Exception;
};
class EListError : public Exception {
    using Exception::Exception;
};
class EConvertError : public Exception {
    using Exception::Exception;
};
class EVariantError : public Exception {
    using Exception::Exception;
};
// A value that does not fit into the type asked for (a conversion or currency arithmetic).
class EVariantOverflow : public EVariantError {
    using EVariantError::EVariantError;
};
class EInvalidGraphic : public Exception {
    using Exception::Exception;
};
class EInvalidOperation : public Exception {
    using Exception::Exception;
};
class EPrinter : public Exception {
    using Exception::Exception;
};
class EDatabaseError : public Exception {
    using Exception::Exception;
};

// The list-index failure every indexed list of the platform raises.
[[noreturn]] void RaiseListIndexError(long long index);

} // namespace vq
