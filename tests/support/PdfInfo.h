// What poppler's pdfinfo says of a PDF the program wrote, for the printing
// tests that read their output back.
#pragma once

#include "tests/support/ScratchFolderTest.h"

#include <cstdlib>
#include <string>

namespace pdf {

// Whether the poppler tools are installed (pdftoppm too when asked).
inline bool HaveTools(bool withPdftoppm = false) {
    std::string command = withPdftoppm ? "pdfinfo -v >/dev/null 2>&1 && pdftoppm -v >/dev/null 2>&1"
                                       : "pdfinfo -v >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// pdfinfo's whole report of the file.
inline std::string Info(const std::string& path) {
    return RunCommand("pdfinfo '" + path + "' 2>&1");
}

// The value after "Field:" in pdfinfo's report; empty when it is missing.
inline std::string InfoField(const std::string& info, const std::string& field) {
    std::string::size_type at = info.find(field + ":");
    if (at == std::string::npos) return {};
    at = info.find_first_not_of(' ', at + field.size() + 1);
    return info.substr(at, info.find('\n', at) - at);
}

} // namespace pdf
