#pragma once

namespace ExcelParser {

/// Marks a row record of a data table; row types derive from it and add one property per column.
class IDataBean {
public:
    virtual ~IDataBean() = default;
};

}  // namespace ExcelParser
