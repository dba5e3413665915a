/*
 * Ties the "FruitData" table to FruitDataBean and casts looked-up rows back to it; null stays
 * null.
 */
#include "data/FruitDataMgr.h"

const FruitDataBean* FruitDataMgr::GetDataById(const ExcelParser::DataKey& id) const {
    return dynamic_cast<const FruitDataBean*>(GetDataBeanById(id));
}

std::string FruitDataMgr::GetXlsxPath() const { return "FruitData"; }

const ExcelParser::BeanType* FruitDataMgr::GetBeanType() const { return &FruitDataBean::Type(); }
