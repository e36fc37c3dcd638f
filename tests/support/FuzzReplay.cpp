// main() for a fuzz harness built without libFuzzer: feeds the harness every
// file of the folders (or the files) named on the command line, one at a time,
// the way libFuzzer replays a corpus. CTest runs it over the harness's seeds
// and the inputs fuzzing found, so that a harness that no longer builds, or an
// input that crashes a reader again, fails the tests. Each input's name is
// printed before it runs: a sanitizer's report then follows the input's name.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

namespace fs = std::filesystem;

// The regular files of a folder, in name order so that runs repeat; a file
// named on its own is its own input.
std::vector<fs::path> InputsOf(const fs::path& place, std::error_code& error) {
    std::vector<fs::path> inputs;
    if (!fs::is_directory(place, error)) {
        if (fs::is_regular_file(place, error)) inputs.push_back(place);
        return inputs;
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(place, error))
        if (entry.is_regular_file()) inputs.push_back(entry.path());
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

bool Replay(const fs::path& input) {
    std::ifstream in(input, std::ios::binary);
    if (!in) return false;
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::printf("input %s (%zu bytes)\n", input.c_str(), bytes.size());
    std::fflush(stdout);
    // A zero-length input has no data pointer to speak of; libFuzzer passes a
    // valid one all the same.
    static const uint8_t kNothing = 0;
    LLVMFuzzerTestOneInput(bytes.empty() ? &kNothing : bytes.data(), bytes.size());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    int replayed = 0;
    for (int i = 1; i < argc; ++i) {
        std::error_code error;
        const std::vector<fs::path> inputs = InputsOf(argv[i], error);
        if (error || inputs.empty()) {
            std::fprintf(stderr, "%s: no inputs to replay\n", argv[i]);
            return 1;
        }
        for (const fs::path& input : inputs) {
            if (!Replay(input)) {
                std::fprintf(stderr, "%s: cannot be read\n", input.c_str());
                return 1;
            }
            ++replayed;
        }
    }
    std::printf("%d inputs replayed\n", replayed);
    return replayed > 0 ? 0 : 1;
}
