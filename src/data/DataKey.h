#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>

#include "data/IDataBean.h"

namespace ExcelParser {

/// The key of a table row: the converted value of column 0. Two keys are equal only when they
/// hold the same type and the same value, so the text "1" never finds the row keyed by the number 1.
using DataKey = std::variant<int32_t, std::string>;

/// The loaded rows of one table by key.
using DataDictionary = std::unordered_map<DataKey, std::unique_ptr<IDataBean>>;

/// A key written for messages: 7 or "seven".
inline std::string DescribeKey(const DataKey& key) {
    if (const int32_t* n = std::get_if<int32_t>(&key)) return std::to_string(*n);
    return "\"" + std::get<std::string>(key) + "\"";
}

}  // namespace ExcelParser
