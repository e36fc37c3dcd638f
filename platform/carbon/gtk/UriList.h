// A text/uri-list as other programs hand it over in a drop: one URI a line,
// lines ended by CRLF (a bare LF is taken too), lines starting with '#'
// ignored. Only local files are taken; a line that is not one is left out.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class UriList {
public:
    // The absolute local paths of the list's file URIs, in order. Reads
    // exactly length bytes: no terminating zero is looked for. A line is
    // left out when its scheme is not file, its host is not this machine,
    // a percent escape is malformed or decodes to a zero byte, or it holds
    // a query, a fragment or a raw zero byte.
    static std::vector<std::string> FilePaths(const char* bytes, size_t length);
    // The local path of one file URI; empty when the URI is refused.
    static std::string FilePath(const std::string& uri);
};
