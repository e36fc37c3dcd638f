// Helpers of the UDF tests: an image file of a builder and the outside walk
// of it (udf_walk.py), whose answers come back one JSON line per question.
#pragma once

#include "builders/iso/IsoImageWriter.h"
#include "src/builders/udf/CUDFBuilder.h"
#include "tests/support/ScratchFolderTest.h"

#include <string>
#include <vector>
#include "tests/support/TestPaths.h"

namespace udftest {

// The walk's answers to the expressions (over its summary s), one a line;
// the walk finding a fault fails the test.
inline std::vector<std::string> Walk(const std::string& image, const std::vector<std::string>& questions) {
    std::string command = std::string("python3 '") + kavortest::SourceDir() + "/tests/builders/udf/udf_walk.py' '" + image + "'";
    for (const std::string& q : questions)
        command += " \"" + q + "\"";
    int status = -1;
    std::string out = RunCommand(command + " 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(out.substr(start, end - start));
    lines.resize(questions.size());
    return lines;
}

} // namespace udftest
