// The base of the failures of the CoreFoundation holders. They are not
// LExceptions: the holders are used where the framework's failure path is not.
#pragma once

#include <exception>

class cf_exception : public std::exception {
public:
    const char* what() const noexcept override { return "CoreFoundation exception"; }
};
