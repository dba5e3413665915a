/*
 * Names "LevelData" as the table, LevelDataBean as its row type, and narrows found rows to that
 * type.
 */
#include "data/LevelDataMgr.h"

const LevelDataBean* LevelDataMgr::GetDataById(const ExcelParser::DataKey& id) const {
    return dynamic_cast<const LevelDataBean*>(GetDataBeanById(id));
}

std::string LevelDataMgr::GetXlsxPath() const { return "LevelData"; }

const ExcelParser::BeanType* LevelDataMgr::GetBeanType() const { return &LevelDataBean::Type(); }
