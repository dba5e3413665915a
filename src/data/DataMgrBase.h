#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "data/BeanType.h"
#include "data/DataKey.h"
#include "data/DataTableError.h"
#include "data/DataTableLoader.h"
#include "data/IDataMgrBase.h"
#include "platform/content/Resources.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"

namespace ExcelParser {

/// The manager of one data table, a component on a scene object of its own; T is the concrete
/// manager itself, so every table has its own instance. The table is the named text resource
/// GetXlsxPath() and is loaded whole on first use into `idDataDic`; lookups by key never fail,
/// they return null for a missing row.
template <typename T>
class DataMgrBase : public platform::Component, public IDataMgrBase {
public:
    /// The loaded rows by key; read directly by callers that need the number of rows.
    DataDictionary idDataDic;
    /// True once the whole table loaded without failure.
    bool isInit = false;

    DataMgrBase() = default;
    /// A copy (only Instantiate makes one) starts empty and loads the table in its own creation hook.
    DataMgrBase(const DataMgrBase& o) : platform::Component(o), IDataMgrBase(o) {}

    /// The manager of this table, found or made on first use and loaded: the stored manager while
    /// its object lives; else a T already in the scene; else a new scene object named like the
    /// class ("FruitDataMgr") with a T, whose creation hook keeps the object across scene loads and
    /// loads the table. A failed load reaches the first caller; later calls return the same
    /// manager with the rows it holds, without loading again.
    static T& instance() {
        if (T* p = _instance.get()) return *p;
        T* found = platform::GameObject::FindObjectOfType<T>();
        if (!found) found = platform::GameObject::Create(T::StaticTypeName())->template AddComponent<T>();
        _instance = found;
        static_cast<DataMgrBase&>(*found).FinishInit();
        return *found;
    }

    /// Destroys the manager's object and forgets it, so the next instance() makes and loads a fresh
    /// one (tests only).
    static void ResetForTests() {
        if (T* p = _instance.get()) platform::Object::DestroyImmediate(&p->gameObject());
        _instance = nullptr;
    }

    /// Creation hook: keeps the manager's object across scene loads and loads the table. A failure
    /// is kept for instance() to hand to its caller, instead of ending up in the log.
    void OnCreate() override {
        gameObject().SetDontDestroyOnLoad();
        try {
            InitData();
        } catch (...) {
            createFailure_ = std::current_exception();
        }
    }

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
    // Hands over the creation hook's failure, or loads through IDataMgrBase (a no-op once loaded).
    // Loading again after a failed hook would meet the rows it left and report the wrong fault.
    void FinishInit() {
        if (createFailure_) {
            std::exception_ptr failure = createFailure_;
            createFailure_ = nullptr;
            std::rethrow_exception(failure);
        }
        static_cast<IDataMgrBase&>(*this).InitData();
    }

    std::exception_ptr createFailure_;
    static inline platform::Ref<T> _instance;
};

}  // namespace ExcelParser
