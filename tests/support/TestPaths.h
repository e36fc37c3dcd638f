#pragma once
// Where the tests find the source tree's fixtures and the build tree's tools
// and bundle. The two folders are compiled into one small generated file per
// build, so the test sources themselves carry no machine's paths and compile
// the same in every checkout.
#include <string>

namespace kavortest {
const std::string& SourceDir();
const std::string& BinaryDir();
}
