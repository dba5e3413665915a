#pragma once

#include <cstdint>
#include <string>

#include "data/BeanType.h"
#include "data/IDataBean.h"

/// A row of the sword table "WeaponData": one sword.
class WeaponDataBean : public ExcelParser::IDataBean {
public:
    /// The sword id.
    int32_t Id() const { return id_; }
    /// Sets Id.
    void SetId(int32_t value) { id_ = value; }
    /// Resource key of the sword template.
    const std::string& Path() const { return path_; }
    /// Sets Path.
    void SetPath(const std::string& value) { path_ = value; }
    /// Resource key of the sword icon.
    const std::string& Icon_path() const { return icon_path_; }
    /// Sets Icon_path.
    void SetIcon_path(const std::string& value) { icon_path_ = value; }
    /// The name shown to players.
    const std::string& DisplayName() const { return displayName_; }
    /// Sets DisplayName.
    void SetDisplayName(const std::string& value) { displayName_ = value; }

    /// The loader's view of this row type: its property setters by name.
    static const ExcelParser::BeanType& Type();

private:
    int32_t id_ = 0;
    std::string path_;
    std::string icon_path_;
    std::string displayName_;
};
