/*
 * Builds the table of named setters through which the loader fills a fruit row from text cells.
 */
#include "data/FruitDataBean.h"

using ExcelParser::BeanType;
using ExcelParser::DataKey;

const BeanType& FruitDataBean::Type() {
    // Built on the first call and shared afterwards. The Id setter returns the parsed integer as
    // key, the others return the cell text.
    static const BeanType type = BeanType::Of<FruitDataBean>("FruitDataBean", {
        {"Id", [](auto& row, const std::string& cell) { row.SetId(BeanType::ParseInt32(cell)); return DataKey(row.Id()); }},
        {"Path", [](auto& row, const std::string& cell) { row.SetPath(cell); return DataKey(cell); }},
        {"DisplayName", [](auto& row, const std::string& cell) { row.SetDisplayName(cell); return DataKey(cell); }},
        {"SkinColor", [](auto& row, const std::string& cell) { row.SetSkinColor(cell); return DataKey(cell); }},
        {"FleshColor", [](auto& row, const std::string& cell) { row.SetFleshColor(cell); return DataKey(cell); }},
    });
    return type;
}
