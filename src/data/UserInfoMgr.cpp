/*
 * Pairs the "UserInfo" table with UserInfoBean, casts rows found by key to that type, and can
 * write a fixed log line.
 */
#include "data/UserInfoMgr.h"

#include "platform/log/Debug.h"

const UserInfoBean* UserInfoMgr::GetDataById(const ExcelParser::DataKey& id) const {
    return dynamic_cast<const UserInfoBean*>(GetDataBeanById(id));
}

void UserInfoMgr::Test() const { platform::Debug::Log("111"); }

std::string UserInfoMgr::GetXlsxPath() const { return "UserInfo"; }

const ExcelParser::BeanType* UserInfoMgr::GetBeanType() const { return &UserInfoBean::Type(); }
