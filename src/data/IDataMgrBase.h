#pragma once

namespace ExcelParser {

/// A table manager as the loader sees it: something that can load its table.
class IDataMgrBase {
public:
    virtual ~IDataMgrBase() = default;
    /// Loads the table once; does nothing once it is loaded.
    virtual void InitData() = 0;
};

}  // namespace ExcelParser
