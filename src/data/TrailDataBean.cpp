/*
 * Describes a trail row to the loader as a list of property names with their setters.
 */
#include "data/TrailDataBean.h"

using ExcelParser::BeanType;
using ExcelParser::DataKey;

const BeanType& TrailDataBean::Type() {
    // Id, NeedEnergy and NeedMoney go through ParseInt32 and return the stored number; the rest
    // keep the cell text. The names must equal the header names after their first letter is
    // upper-cased, so "needEnergy" finds NeedEnergy but "needenergy" does not.
    static const BeanType type = BeanType::Of<TrailDataBean>("TrailDataBean", {
        {"Id", [](auto& row, const std::string& cell) { row.SetId(BeanType::ParseInt32(cell)); return DataKey(row.Id()); }},
        {"Name", [](auto& row, const std::string& cell) { row.SetName(cell); return DataKey(cell); }},
        {"NeedEnergy", [](auto& row, const std::string& cell) { row.SetNeedEnergy(BeanType::ParseInt32(cell)); return DataKey(row.NeedEnergy()); }},
        {"NeedMoney", [](auto& row, const std::string& cell) { row.SetNeedMoney(BeanType::ParseInt32(cell)); return DataKey(row.NeedMoney()); }},
        {"IconPath", [](auto& row, const std::string& cell) { row.SetIconPath(cell); return DataKey(cell); }},
        {"DisplayName", [](auto& row, const std::string& cell) { row.SetDisplayName(cell); return DataKey(cell); }},
        {"Color", [](auto& row, const std::string& cell) { row.SetColor(cell); return DataKey(cell); }},
    });
    return type;
}
