#pragma once

#include <string>

#include "data/DataMgrBase.h"
#include "data/TrailDataBean.h"

/// The manager of the sword trail table, the text resource "TrailData".
class TrailDataMgr : public ExcelParser::DataMgrBase<TrailDataMgr> {
    PLATFORM_COMPONENT(TrailDataMgr)

public:
    /// The row with key `id` (callers pass a 32-bit integer), or null when there is none.
    const TrailDataBean* GetDataById(const ExcelParser::DataKey& id) const;

protected:
    std::string GetXlsxPath() const override;
    const ExcelParser::BeanType* GetBeanType() const override;
};
