// A mistake in a resource source, reported as "file:line: error: message".
#pragma once

#include <stdexcept>
#include <string>

class RezError : public std::runtime_error {
public:
    // line 0 speaks of the whole file.
    RezError(const std::string& file, int line, const std::string& message)
        : std::runtime_error(file + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": error: " +
                             message) {}
};
