// Save parser: any text either is refused as damaged or gives a record that, brought into
// range, writes and reads back to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "core/GameDataStruct.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    GameDataStruct record;
    try {
        record = GameDataStruct::FromJson(text);
    } catch (const std::invalid_argument&) {
        return 0;
    }
    record.BringIntoRange({1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6});
    if (!record.BringIntoRange({1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}).empty()) std::abort();
    const std::string json = record.ToJson();
    if (!(GameDataStruct::FromJson(json) == record)) std::abort();
    return 0;
}
