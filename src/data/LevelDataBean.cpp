/*
 * Supplies the setters that turn the cells of a level row into an integer id and a name, built
 * once on first use.
 */
#include "data/LevelDataBean.h"

using ExcelParser::BeanType;
using ExcelParser::DataKey;

const BeanType& LevelDataBean::Type() {
    static const BeanType type = BeanType::Of<LevelDataBean>("LevelDataBean", {
        {"Id", [](auto& row, const std::string& cell) { row.SetId(BeanType::ParseInt32(cell)); return DataKey(row.Id()); }},
        {"Name", [](auto& row, const std::string& cell) { row.SetName(cell); return DataKey(cell); }},
    });
    return type;
}
