// replay_main: runs a fuzz target once on each file named on the command
// line, and on every file of each directory named (a seed corpus), without
// libFuzzer, so that a finding can be stepped through and every seed runs
// as an ordinary test.  Exits 1 when a name cannot be read; a fault in the
// target ends the program as it would end the fuzzer.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

bool replay(const std::filesystem::path &file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot be read\n", file.c_str());
        return false;
    }
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
    std::printf("%s: ok\n", file.c_str());
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        std::error_code ec;
        if (!std::filesystem::is_directory(argv[i], ec)) {
            ok = replay(argv[i]) && ok;
            continue;
        }
        // In name order, so that two runs replay alike.
        std::vector<std::filesystem::path> files;
        for (const auto &entry : std::filesystem::directory_iterator(argv[i], ec))
            if (entry.is_regular_file(ec))
                files.push_back(entry.path());
        if (ec || files.empty()) {
            std::fprintf(stderr, "%s: no inputs to replay\n", argv[i]);
            ok = false;
        }
        std::sort(files.begin(), files.end());
        for (const auto &file : files)
            ok = replay(file) && ok;
    }
    return ok ? 0 : 1;
}
