#pragma once

#include <memory>
#include <optional>
#include <string>

#include "data/BeanType.h"
#include "data/DataKey.h"
#include "data/DataTableError.h"
#include "data/DataTableLoader.h"
#include "data/IDataMgrBase.h"
#include "platform/content/Resources.h"

namespace ExcelParser {

/// The manager of one data table; T is the concrete manager itself, so every table has its own
/// instance. The table is the named text resource GetXlsxPath() and is loaded whole on first use
/// into `idDataDic`; lookups by key never fail, they return null for a missing row.
template <typename T>
class DataMgrBase : public IDataMgrBase {
public:
    /// The loaded rows by key; read directly by callers that need the number of rows.
    DataDictionary idDataDic;
    /// True once the whole table loaded without failure.
    bool isInit = false;

    /// The manager of this table, made and loaded on first use. A failed load reaches the first
    /// caller; later calls return the same manager with the rows it holds, without loading again.
    static T& instance() {
        if (_instance) return *_instance;
        _instance = std::make_unique<T>();
        static_cast<IDataMgrBase&>(*_instance).InitData();
        return *_instance;
    }

    /// Drops the manager so the next instance() makes and loads a fresh one (tests only).
    static void ResetForTests() { _instance.reset(); }

    /// Loads the table from its text resource once; does nothing when it is already loaded.
    void InitData() override {
        if (isInit) return;
        const std::string name = GetXlsxPath();
        const BeanType* type = GetBeanType();
        if (!type) throw DataTableError("data table \"" + name + "\": the manager names no row type");
        std::optional<std::string> text = platform::Resources::LoadText(name);
        if (!text) throw DataTableError("data table \"" + name + "\": no text resource of that name");
        DataTableLoader::Load(name, *text, *type, idDataDic);
        isInit = true;
    }

    /// Loads rows from `text` as if it were the resource `name` (tools and tests); marks the
    /// table loaded when no failure was met.
    void LoadFromText(const std::string& name, const std::string& text) {
        const BeanType* type = GetBeanType();
        if (!type) throw DataTableError("data table \"" + name + "\": the manager names no row type");
        DataTableLoader::Load(name, text, *type, idDataDic);
        isInit = true;
    }

    /// The row stored under `id`, or null when there is none.
    const IDataBean* GetDataBeanById(const DataKey& id) const {
        auto it = idDataDic.find(id);
        return it == idDataDic.end() ? nullptr : it->second.get();
    }

protected:
    /// The table's resource name; the base names none.
    virtual std::string GetXlsxPath() const { return std::string(); }
    /// The table's row type; the base has none.
    virtual const BeanType* GetBeanType() const { return nullptr; }

private:
    static inline std::unique_ptr<T> _instance;
};

}  // namespace ExcelParser
