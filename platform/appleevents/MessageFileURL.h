// The absolute file URLs that 'furl' descriptors carry between processes.
#pragma once

#include <string>

class MessageFileURL {
public:
    // "file://" and the path made absolute against the working folder (not
    // resolved: links and missing files stay as named), every byte other than
    // letters, digits, "-._~" and "/" percent-escaped.
    static std::string FromPath(const std::string& path);
};
