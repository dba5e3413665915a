/*
 * Load copies the source without carriage returns, cuts it into lines and turns the name and flag
 * lines into one ColumnPlan per column. Each later line with a matching cell count becomes a new
 * bean, filled from left to right by the planned setters. The value returned for column 0 becomes
 * the bean's key in the caller's dictionary, and errors found in a row get their place from Where.
 */
#include "data/DataTableLoader.h"

#include <cctype>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "data/DataTableError.h"

namespace ExcelParser {

namespace {

// Splits at every `sep`, keeping empty pieces: "a\t\tb" gives three cells, "" gives one.
void Split(std::string_view text, char sep, std::vector<std::string_view>& out) {
    out.clear();
    size_t start = 0;
    for (;;) {
        const size_t pos = text.find(sep, start);
        if (pos == std::string_view::npos) {
            out.push_back(text.substr(start));
            return;
        }
        out.push_back(text.substr(start, pos - start));
        // When `sep` ends the text, `start` equals its size and the next pass adds an empty last
        // piece: "a\t" gives "a" and "".
        start = pos + 1;
    }
}

// `cell` must not be empty, since its first character is overwritten; Load skips empty names
// before it calls this.
std::string PropertyName(std::string_view cell) {
    std::string name(cell);
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return name;
}

// What to do with one column in every row, worked out once from the header lines. A column that
// cannot load fails only when a row reaches it, so a table with no rows loads whatever its header.
struct ColumnPlan {
    enum class Kind { Skip, Load, Fail } kind = Kind::Skip;
    std::string property;
    const BeanType::Setter* setter = nullptr;
    std::string failure;
};

std::string Where(const std::string& table, size_t lineIndex) {
    return "data table \"" + table + "\", line " + std::to_string(lineIndex + 1) + ": ";
}

}  // namespace

void DataTableLoader::Load(const std::string& tableName, const std::string& source, const BeanType& type,
                           DataDictionary& rows) {
    // The views in `lines`, `names`, `flags` and `cells` point into this string, so it must stay
    // unchanged until Load returns.
    std::string text;
    text.reserve(source.size());
    for (size_t from = 0; from < source.size();) {
        size_t cr = source.find('\r', from);
        if (cr == std::string::npos) cr = source.size();
        text.append(source, from, cr - from);
        from = cr + 1;
    }

    std::vector<std::string_view> lines;
    Split(text, '\n', lines);
    if (lines.size() < 3)
        throw DataTableError("data table \"" + tableName + "\": " + std::to_string(lines.size()) +
                             " line(s), needs the three header lines");

    std::vector<std::string_view> names;
    std::vector<std::string_view> flags;
    Split(lines[2], '\t', names);
    Split(lines[0], '\t', flags);

    std::vector<ColumnPlan> plan(names.size());
    for (size_t j = 0; j < names.size(); ++j) {
        ColumnPlan& col = plan[j];
        if (names[j].empty()) continue;
        // Three names over two flag cells make column 3 fail, while flag cells beyond the last
        // name are ignored.
        if (j >= flags.size()) {
            col.kind = ColumnPlan::Kind::Fail;
            col.failure = "column " + std::to_string(j + 1) + " \"" + std::string(names[j]) +
                          "\" has no cell in the flag line";
            continue;
        }
        if (flags[j].empty()) continue;
        col.property = PropertyName(names[j]);
        col.setter = type.FindSetter(col.property);
        if (!col.setter) {
            col.kind = ColumnPlan::Kind::Fail;
            col.failure = "row type " + type.name() + " has no property \"" + col.property + "\"";
            continue;
        }
        col.kind = ColumnPlan::Kind::Load;
    }

    std::vector<std::string_view> cells;
    std::string cell;
    for (size_t i = 3; i < lines.size(); ++i) {
        Split(lines[i], '\t', cells);
        // With two names, an empty line is skipped here because Split gives it one cell.
        if (cells.size() != names.size()) continue;
        std::unique_ptr<IDataBean> bean = type.Create();
        // Stays empty unless column 0 is loaded; what the setters return for other columns is
        // dropped.
        std::optional<DataKey> key;
        for (size_t j = 0; j < plan.size(); ++j) {
            const ColumnPlan& col = plan[j];
            if (col.kind == ColumnPlan::Kind::Skip) continue;
            if (col.kind == ColumnPlan::Kind::Fail) throw DataTableError(Where(tableName, i) + col.failure);
            cell.assign(cells[j]);
            DataKey value;
            try {
                value = (*col.setter)(*bean, cell);
            } catch (const std::invalid_argument& e) {
                throw DataTableError(Where(tableName, i) + "column \"" + col.property + "\": " + e.what());
            }
            if (j == 0) key = std::move(value);
        }
        if (!key) throw DataTableError(Where(tableName, i) + "column 1 is not loaded, so the row has no key");
        // try_emplace leaves the key untouched when it is already present, so it can be named.
        if (!rows.try_emplace(std::move(*key), std::move(bean)).second)
            throw DataTableError(Where(tableName, i) + "duplicate key " + DescribeKey(*key));
    }
}

}  // namespace ExcelParser
