#pragma once

#include <string>

#include "data/BeanType.h"
#include "data/DataKey.h"

namespace ExcelParser {

/// Reads a tab-separated table into row records.
///
/// Layout: line 1 holds the flag cells (a non-empty cell switches its column on), line 2 is for
/// people and never read, line 3 holds the column names, every later line is one row. Carriage
/// returns are dropped first, so CR LF files load like LF files. A row whose cell count differs
/// from the name line is skipped silently (this covers the empty line after a final line feed).
/// A column name maps to the property named like it with the first letter upper-cased ("id" and
/// "Id" give `Id`), matched exactly after that. Column 0 gives the row's key.
class DataTableLoader {
public:
    /// Adds the rows of `text` to `rows`. Throws DataTableError, naming `tableName`, the line and
    /// the column, at the first failure: fewer than three lines; a loaded column beyond the end of
    /// the flag line; a name with no property of the row type; a cell that does not convert; no key
    /// (column 0 not loaded); a key already present. Rows added before the failure stay in `rows`.
    static void Load(const std::string& tableName, const std::string& text, const BeanType& type, DataDictionary& rows);
};

}  // namespace ExcelParser
