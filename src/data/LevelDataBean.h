#pragma once

#include <cstdint>
#include <string>

#include "data/BeanType.h"
#include "data/IDataBean.h"

/// A row of the level table "LevelData": one level template.
class LevelDataBean : public ExcelParser::IDataBean {
public:
    /// The level id.
    int32_t Id() const { return id_; }
    /// Sets Id.
    void SetId(int32_t value) { id_ = value; }
    /// Resource key of the level template.
    const std::string& Name() const { return name_; }
    /// Sets Name.
    void SetName(const std::string& value) { name_ = value; }

    /// The loader's view of this row type: its property setters by name.
    static const ExcelParser::BeanType& Type();

private:
    int32_t id_ = 0;
    std::string name_;
};
