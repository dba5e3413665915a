#pragma once

#include <stdexcept>
#include <string>

namespace ExcelParser {

/// A data table that cannot be loaded; the message names the table, the line and the column.
class DataTableError : public std::runtime_error {
public:
    /// Makes the failure with its full message.
    explicit DataTableError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace ExcelParser
