#pragma once

#include <cstdint>
#include <string>

#include "data/BeanType.h"
#include "data/IDataBean.h"

/// A row of the user table "UserInfo"; no part of the game reads it.
class UserInfoBean : public ExcelParser::IDataBean {
public:
    /// The user id.
    int32_t Id() const { return id_; }
    /// Sets Id.
    void SetId(int32_t value) { id_ = value; }
    /// The user name.
    const std::string& Name() const { return name_; }
    /// Sets Name.
    void SetName(const std::string& value) { name_ = value; }
    /// The user sex code.
    int32_t Sex() const { return sex_; }
    /// Sets Sex.
    void SetSex(int32_t value) { sex_ = value; }

    /// The loader's view of this row type: its property setters by name.
    static const ExcelParser::BeanType& Type();

private:
    int32_t id_ = 0;
    std::string name_;
    int32_t sex_ = 0;
};
