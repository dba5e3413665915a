/*
 * Lists the setters by which a sword row takes its cells.
 */
#include "data/WeaponDataBean.h"

using ExcelParser::BeanType;
using ExcelParser::DataKey;

const BeanType& WeaponDataBean::Type() {
    // Only the first letter of a header name is changed, so "icon_path" matches Icon_path but
    // "iconPath" does not.
    static const BeanType type = BeanType::Of<WeaponDataBean>("WeaponDataBean", {
        {"Id", [](auto& row, const std::string& cell) { row.SetId(BeanType::ParseInt32(cell)); return DataKey(row.Id()); }},
        {"Path", [](auto& row, const std::string& cell) { row.SetPath(cell); return DataKey(cell); }},
        {"Icon_path", [](auto& row, const std::string& cell) { row.SetIcon_path(cell); return DataKey(cell); }},
        {"DisplayName", [](auto& row, const std::string& cell) { row.SetDisplayName(cell); return DataKey(cell); }},
    });
    return type;
}
