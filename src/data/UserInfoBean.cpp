/*
 * Gives the loader the setters of a user row, made once and then reused.
 */
#include "data/UserInfoBean.h"

using ExcelParser::BeanType;
using ExcelParser::DataKey;

const BeanType& UserInfoBean::Type() {
    // Id and Sex are parsed as integers, while Name takes the cell as it stands.
    static const BeanType type = BeanType::Of<UserInfoBean>("UserInfoBean", {
        {"Id", [](auto& row, const std::string& cell) { row.SetId(BeanType::ParseInt32(cell)); return DataKey(row.Id()); }},
        {"Name", [](auto& row, const std::string& cell) { row.SetName(cell); return DataKey(cell); }},
        {"Sex", [](auto& row, const std::string& cell) { row.SetSex(BeanType::ParseInt32(cell)); return DataKey(row.Sex()); }},
    });
    return type;
}
