#pragma once

#include <string>

#include "data/DataMgrBase.h"
#include "data/FruitDataBean.h"

/// The manager of the fruit table, the text resource "FruitData".
class FruitDataMgr : public ExcelParser::DataMgrBase<FruitDataMgr> {
    PLATFORM_COMPONENT(FruitDataMgr)

public:
    /// The row with key `id` (callers pass a 32-bit integer), or null when there is none.
    const FruitDataBean* GetDataById(const ExcelParser::DataKey& id) const;

protected:
    std::string GetXlsxPath() const override;
    const ExcelParser::BeanType* GetBeanType() const override;
};
