#pragma once

#include <cstdint>
#include <string>

#include "data/BeanType.h"
#include "data/IDataBean.h"

/// A row of the trail table "TrailData": one sword trail, unlocked by energy.
class TrailDataBean : public ExcelParser::IDataBean {
public:
    /// The trail id, 1..N without gaps.
    int32_t Id() const { return id_; }
    /// Sets Id.
    void SetId(int32_t value) { id_ = value; }
    /// Name of the child object of the sword template that shows this trail.
    const std::string& Name() const { return name_; }
    /// Sets Name.
    void SetName(const std::string& value) { name_ = value; }
    /// Energy needed to unlock the trail.
    int32_t NeedEnergy() const { return needEnergy_; }
    /// Sets NeedEnergy.
    void SetNeedEnergy(int32_t value) { needEnergy_ = value; }
    /// Price in coins (informative).
    int32_t NeedMoney() const { return needMoney_; }
    /// Sets NeedMoney.
    void SetNeedMoney(int32_t value) { needMoney_ = value; }
    /// Resource key of the trail icon picture.
    const std::string& IconPath() const { return iconPath_; }
    /// Sets IconPath.
    void SetIconPath(const std::string& value) { iconPath_ = value; }
    /// The name shown to players.
    const std::string& DisplayName() const { return displayName_; }
    /// Sets DisplayName.
    void SetDisplayName(const std::string& value) { displayName_ = value; }
    /// Trail colour as "#RRGGBB".
    const std::string& Color() const { return color_; }
    /// Sets Color.
    void SetColor(const std::string& value) { color_ = value; }

    /// The loader's view of this row type: its property setters by name.
    static const ExcelParser::BeanType& Type();

private:
    int32_t id_ = 0;
    std::string name_;
    int32_t needEnergy_ = 0;
    int32_t needMoney_ = 0;
    std::string iconPath_;
    std::string displayName_;
    std::string color_;
};
