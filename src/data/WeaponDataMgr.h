#pragma once

#include <string>

#include "data/DataMgrBase.h"
#include "data/WeaponDataBean.h"

/// The manager of the sword table, the text resource "WeaponData".
class WeaponDataMgr : public ExcelParser::DataMgrBase<WeaponDataMgr> {
    PLATFORM_COMPONENT(WeaponDataMgr)

public:
    /// The row with key `id` (callers pass a 32-bit integer), or null when there is none.
    const WeaponDataBean* GetDataById(const ExcelParser::DataKey& id) const;

protected:
    std::string GetXlsxPath() const override;
    const ExcelParser::BeanType* GetBeanType() const override;
};
