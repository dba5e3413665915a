/*
 * Connects the "TrailData" table with TrailDataBean, the type to which rows found by key are cast.
 */
#include "data/TrailDataMgr.h"

const TrailDataBean* TrailDataMgr::GetDataById(const ExcelParser::DataKey& id) const {
    return dynamic_cast<const TrailDataBean*>(GetDataBeanById(id));
}

std::string TrailDataMgr::GetXlsxPath() const { return "TrailData"; }

const ExcelParser::BeanType* TrailDataMgr::GetBeanType() const { return &TrailDataBean::Type(); }
