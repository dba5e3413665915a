#pragma once

#include <cstdint>
#include <string>

#include "data/BeanType.h"
#include "data/IDataBean.h"

/// A row of the fruit table "FruitData": one kind of fruit the throwers hold.
class FruitDataBean : public ExcelParser::IDataBean {
public:
    /// The fruit id, 1..N without gaps.
    int32_t Id() const { return id_; }
    /// Sets Id.
    void SetId(int32_t value) { id_ = value; }
    /// Resource key of the fruit template.
    const std::string& Path() const { return path_; }
    /// Sets Path.
    void SetPath(const std::string& value) { path_ = value; }
    /// The name shown to players.
    const std::string& DisplayName() const { return displayName_; }
    /// Sets DisplayName.
    void SetDisplayName(const std::string& value) { displayName_ = value; }
    /// Skin colour as "#RRGGBB".
    const std::string& SkinColor() const { return skinColor_; }
    /// Sets SkinColor.
    void SetSkinColor(const std::string& value) { skinColor_ = value; }
    /// Colour of the cut face as "#RRGGBB".
    const std::string& FleshColor() const { return fleshColor_; }
    /// Sets FleshColor.
    void SetFleshColor(const std::string& value) { fleshColor_ = value; }

    /// The loader's view of this row type: its property setters by name.
    static const ExcelParser::BeanType& Type();

private:
    int32_t id_ = 0;
    std::string path_;
    std::string displayName_;
    std::string skinColor_;
    std::string fleshColor_;
};
