// Runs a formatting tool of the system (hformat, mkfs.vfat) by argument
// vector, never through a shell: the tool is looked for in the system's own
// program folders only, gets no standard input and its output is kept for
// the error text.
#pragma once

#include <string>
#include <vector>

class DAFormatTool {
public:
    // The tool's path in /usr/sbin, /usr/bin, /sbin or /bin; empty when none.
    static std::string Find(const std::string& tool);
    // Runs arguments[0] (a name Find looks up) with the rest; the exit
    // status (127 when it could not run, 128 + n for signal n), with what
    // it wrote in output.
    static int Run(const std::vector<std::string>& arguments, std::string& output);
};
