#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "data/DataKey.h"
#include "data/IDataBean.h"

namespace ExcelParser {

/// What the table loader knows of a row type: how to make a blank record and how to set each of
/// its properties, found by exact name, from a cell's text. Each row type keeps one static table
/// of setters; there is no reflection.
class BeanType {
public:
    /// Sets one property of a record from cell text and returns the converted value (the row key
    /// when the column is column 0). Throws std::invalid_argument when the text does not convert.
    using Setter = std::function<DataKey(IDataBean&, const std::string&)>;
    /// A setter written against the concrete row type.
    template <typename B>
    using TypedSetter = std::function<DataKey(B&, const std::string&)>;

    /// Describes row type B under `name` with its property setters.
    template <typename B>
    static BeanType Of(std::string name, std::initializer_list<std::pair<const char*, TypedSetter<B>>> setters) {
        BeanType type;
        type.name_ = std::move(name);
        type.create_ = [] { return std::unique_ptr<IDataBean>(new B()); };
        for (const auto& entry : setters) {
            TypedSetter<B> set = entry.second;
            type.setters_.emplace(entry.first, [set](IDataBean& bean, const std::string& cell) {
                return set(static_cast<B&>(bean), cell);
            });
        }
        return type;
    }

    /// The row type's class name, for messages.
    const std::string& name() const { return name_; }
    /// A blank record of this row type.
    std::unique_ptr<IDataBean> Create() const { return create_(); }
    /// The setter of the property with exactly this name, or null when the row type has none.
    const Setter* FindSetter(const std::string& property) const;

    /// A cell as a decimal 32-bit integer: optional surrounding spaces, an optional sign, digits.
    /// Throws std::invalid_argument for anything else (an empty cell included) and for values out
    /// of range.
    static int32_t ParseInt32(const std::string& cell);

private:
    BeanType() = default;

    std::string name_;
    std::function<std::unique_ptr<IDataBean>()> create_;
    std::unordered_map<std::string, Setter> setters_;
};

}  // namespace ExcelParser
