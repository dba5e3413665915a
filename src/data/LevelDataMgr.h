#pragma once

#include <string>

#include "data/DataMgrBase.h"
#include "data/LevelDataBean.h"

/// The manager of the level table, the text resource "LevelData".
class LevelDataMgr : public ExcelParser::DataMgrBase<LevelDataMgr> {
    PLATFORM_COMPONENT(LevelDataMgr)

public:
    /// The row with key `id` (callers pass a 32-bit integer), or null when there is none.
    const LevelDataBean* GetDataById(const ExcelParser::DataKey& id) const;

protected:
    std::string GetXlsxPath() const override;
    const ExcelParser::BeanType* GetBeanType() const override;
};
