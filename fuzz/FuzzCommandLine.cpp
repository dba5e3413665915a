// Command line: the input is split at NUL bytes into arguments; parsing accepts them or gives
// one line of error, and the numbers it accepts are in range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "core/GameDataStruct.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args{"orchard"};
    std::string current;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(data[i]);
        }
    }
    args.push_back(current);
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::string error;
    const auto cl = CommandLine::Parse(static_cast<int>(argv.size()), argv.data(), error);
    if (!cl) {
        for (char c : error)
            if (static_cast<unsigned char>(c) < 0x20) std::abort();  // one line, no terminal escapes
        return 0;
    }
    if (cl->level && (*cl->level < 1 || *cl->level > GameDataStruct::kMaxLevel)) std::abort();
    if (cl->dumpLevel && (*cl->dumpLevel < 1 || *cl->dumpLevel > GameDataStruct::kMaxLevel)) std::abort();
    return 0;
}
