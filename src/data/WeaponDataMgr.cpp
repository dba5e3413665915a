/*
 * Supplies the "WeaponData" table name and its row type, and returns rows found by key as
 * WeaponDataBean.
 */
#include "data/WeaponDataMgr.h"

const WeaponDataBean* WeaponDataMgr::GetDataById(const ExcelParser::DataKey& id) const {
    return dynamic_cast<const WeaponDataBean*>(GetDataBeanById(id));
}

std::string WeaponDataMgr::GetXlsxPath() const { return "WeaponData"; }

const ExcelParser::BeanType* WeaponDataMgr::GetBeanType() const { return &WeaponDataBean::Type(); }
