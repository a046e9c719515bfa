#pragma once
// The reader's exception classes. Every error the reader raises derives from
// Exception, so a catch point can report its message.

#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Malformed or truncated file data.
inline constexpr const char* BadFileMessage = "Bad file";
[[noreturn]] inline void RaiseBadFile() { throw Exception(BadFileMessage); }

class EListError : public Exception {
public:
    using Exception::Exception;
};

class EStreamError : public Exception {
public:
    using Exception::Exception;
};

class EJPEG : public Exception {
public:
    using Exception::Exception;
};

class ENkDIBPixelPositionRange : public Exception {
public:
    using Exception::Exception;
};

class ENkDIBCanvasFailed : public Exception {
public:
    using Exception::Exception;
};

class ENkDIBInvalidSize : public Exception {
public:
    using Exception::Exception;
};
