#pragma once

#include <string>

#include "data/DataMgrBase.h"
#include "data/UserInfoBean.h"

/// The manager of the user table, the text resource "UserInfo".
class UserInfoMgr : public ExcelParser::DataMgrBase<UserInfoMgr> {
    PLATFORM_COMPONENT(UserInfoMgr)

public:
    /// The row with key `id` (callers pass a 32-bit integer), or null when there is none.
    const UserInfoBean* GetDataById(const ExcelParser::DataKey& id) const;
    /// Writes the line "111" to the log; a leftover check that nothing calls.
    void Test() const;

protected:
    std::string GetXlsxPath() const override;
    const ExcelParser::BeanType* GetBeanType() const override;
};
