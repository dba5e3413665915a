// Table loader: any text loads rows or fails with an exception, never anything worse.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "data/DataTableLoader.h"
#include "data/TrailDataBean.h"
#include "data/WeaponDataBean.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const ExcelParser::BeanType* type : {&TrailDataBean::Type(), &WeaponDataBean::Type()}) {
        ExcelParser::DataDictionary rows;
        try {
            ExcelParser::DataTableLoader::Load("Fuzz", text, *type, rows);
        } catch (const std::exception&) {
        }
    }
    return 0;
}
