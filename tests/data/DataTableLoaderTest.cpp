/*
 * Feeds table text straight into LoadFromText on managers built as plain locals, with no scene
 * object or content file involved. A table is three header lines, for flags, types and names,
 * followed by tab-separated rows keyed by their first column. The tests pin down which lines and
 * columns are skipped quietly, which faults throw DataTableError, and what the manager holds
 * afterwards. A new manager is made for each text, because rows of an earlier load would collide
 * with the same keys.
 */
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/BeanType.h"
#include "data/DataTableError.h"
#include "data/FruitDataMgr.h"
#include "data/TrailDataMgr.h"
#include "data/WeaponDataMgr.h"
#include "platform/log/Debug.h"

using ExcelParser::BeanType;
using ExcelParser::DataTableError;

namespace {

// Row ids mapped to their Path, so two loads can be compared whatever the dictionary order.
std::map<int, std::string> Paths(const FruitDataMgr& mgr) {
    std::map<int, std::string> out;
    for (const auto& [key, bean] : mgr.idDataDic) {
        // The dictionary holds beans by their base type; the cast gives back the fruit row with
        // its Id and Path.
        const auto* row = dynamic_cast<const FruitDataBean*>(bean.get());
        out[row->Id()] = row->Path();
    }
    return out;
}

const std::string kHeader = "1\t1\nint\tstring\nid\tpath\n";
const std::map<int, std::string> kThreeFruit = {{1, "prefabs/fruit/apple"}, {2, "prefabs/fruit/pear"}, {3, "prefabs/fruit/lemon"}};

// Returns the failure message of a load, or an empty string when the text loads without one.
std::string Message(const std::string& text) {
    FruitDataMgr mgr;
    try {
        mgr.LoadFromText("FruitData", text);
    } catch (const DataTableError& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(DataTableLoader, LineEndingsAndAFinalLineFeedDoNotChangeTheRows) {
    const std::string lf = "1\t1\nint\tstring\nid\tpath\n1\tprefabs/fruit/apple\n2\tprefabs/fruit/pear\n3\tprefabs/fruit/lemon";
    std::string crlf;
    // Turns each line feed into a carriage return and line feed, so both texts hold the same rows.
    for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    for (const std::string& text : {lf, lf + "\n", crlf, crlf + "\r\n"}) {
        FruitDataMgr mgr;
        mgr.LoadFromText("FruitData", text);
        EXPECT_TRUE(mgr.isInit);
        EXPECT_EQ(Paths(mgr), kThreeFruit);
    }
}

TEST(DataTableLoader, LineWithWrongCellCountIsSkippedWithoutAMessage) {
    platform::Debug::ClearCapture();
    FruitDataMgr mgr;
    // Of the six lines after the header, the ones with three cells, one cell and no text differ
    // from the two columns and are dropped. The row with key 9 therefore does not appear, and the
    // load still counts as finished.
    mgr.LoadFromText("FruitData", kHeader +
                                      "1\tprefabs/fruit/apple\n"
                                      "9\tprefabs/fruit/extra\tone tab too many\n"
                                      "8\n"
                                      "\n"
                                      "2\tprefabs/fruit/pear\n"
                                      "3\tprefabs/fruit/lemon\n");
    EXPECT_TRUE(mgr.isInit);
    EXPECT_EQ(Paths(mgr), kThreeFruit);
    EXPECT_TRUE(platform::Debug::CapturedTexts().empty());
}

TEST(DataTableLoader, ColumnIsLoadedOnlyWhenItsFlagAndNameCellsAreNonEmpty) {
    // Column 2 is named but switched off; column 3 is switched on but has no name.
    WeaponDataMgr mgr;
    // The flag line reads on, off, on, on, and the third name is empty, so only columns 1 and 4
    // are loaded. The flag is "x" here: being non-empty is what counts, not the value 1.
    mgr.LoadFromText("WeaponData", "x\t\tx\tx\nint\tstring\tstring\tstring\nid\tpath\t\tdisplayName\n"
                                   "1\tprefabs/weapon/sword1\ticons/sword1\tWood\n"
                                   "2\tprefabs/weapon/sword2\ticons/sword2\tIron\n");
    ASSERT_TRUE(mgr.isInit);
    ASSERT_EQ(mgr.idDataDic.size(), 2u);
    for (int id : {1, 2}) {
        const WeaponDataBean* row = mgr.GetDataById(id);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->Id(), id);
        EXPECT_EQ(row->Path(), "") << "a column with an empty flag cell stays at its default";
        EXPECT_EQ(row->Icon_path(), "") << "a column without a name is not loaded";
    }
    EXPECT_EQ(mgr.GetDataById(2)->DisplayName(), "Iron");
}

TEST(DataTableLoader, ExactlyThreeLinesLoadsNoRows) {
    // The last text is two line feeds, which make three empty lines: enough for a header. A line
    // feed after the third line does not start a fourth. An empty table is a finished load, not a
    // failure.
    for (const std::string& text : {std::string("1\t1\nint\tstring\nid\tpath"), std::string("1\t1\nint\tstring\nid\tpath\n"),
                                    std::string("\n\n")}) {
        FruitDataMgr mgr;
        mgr.LoadFromText("FruitData", text);
        EXPECT_TRUE(mgr.isInit);
        EXPECT_TRUE(mgr.idDataDic.empty());
    }
}

TEST(DataTableLoader, NameCellsMatchPropertiesAfterUpperCasingOnlyTheFirstLetter) {
    // "path" and "Path" both reach the property Path. The rest of the name is left alone, which is
    // why "ID" fails in a later test.
    for (const std::string names : {"id\tpath", "Id\tPath", "id\tPath"}) {
        FruitDataMgr mgr;
        mgr.LoadFromText("FruitData", "1\t1\nint\tstring\n" + names + "\n1\tprefabs/fruit/apple\n");
        ASSERT_NE(mgr.GetDataById(1), nullptr) << names;
        EXPECT_EQ(mgr.GetDataById(1)->Path(), "prefabs/fruit/apple");
    }
    TrailDataMgr trails;
    // "needEnergy" becomes NeedEnergy with its inner capital kept. The type line is empty and the
    // numbers still arrive as integers, so the type comes from the property, not from the table.
    trails.LoadFromText("TrailData", "1\t1\t1\t1\t1\n\nid\tname\tneedEnergy\tneedMoney\ticonPath\n2\ttrail_fire\t300\t10000\ticons/trail2");
    const TrailDataBean* trail = trails.GetDataById(2);
    ASSERT_NE(trail, nullptr);
    EXPECT_EQ(trail->Name(), "trail_fire");
    EXPECT_EQ(trail->NeedEnergy(), 300);
    EXPECT_EQ(trail->NeedMoney(), 10000);
    EXPECT_EQ(trail->IconPath(), "icons/trail2");
}

TEST(DataTableLoader, LookupNeedsTheSameKeyTypeAndReportsNothingWhenAbsent) {
    FruitDataMgr mgr;
    mgr.LoadFromText("FruitData", kHeader + "1\tprefabs/fruit/apple\n");
    ASSERT_NE(mgr.GetDataById(1), nullptr);
    EXPECT_EQ(mgr.GetDataById(2), nullptr);
    // The key's type is part of the match: the text "1" and the number 1 are different keys.
    EXPECT_EQ(mgr.GetDataById(std::string("1")), nullptr) << "text keys never find integer rows";

    // A text column first makes text keys.
    FruitDataMgr byPath;
    // With path in front, the rows are keyed by that text, and the id is just another cell.
    byPath.LoadFromText("FruitData", "1\t1\n\npath\tid\nprefabs/fruit/apple\t1\n");
    ASSERT_NE(byPath.GetDataById(std::string("prefabs/fruit/apple")), nullptr);
    EXPECT_EQ(byPath.GetDataById(1), nullptr);
}

TEST(DataTableLoader, FailuresStopTheLoadKeepEarlierRowsAndLeaveItUnfinished) {
    struct Case {
        const char* what;
        std::string text;
        // Rows read before the fault stay in the dictionary, so a failed load is not rolled back.
        size_t rowsKept;
        const char* message;  // part of the failure message
    };
    const std::vector<Case> cases = {
        {"fewer than three lines", "1\t1\nid\tpath", 0, "needs the three header lines"},
        {"ID in capitals", "1\t1\n\nID\tpath\n1\tprefabs/fruit/apple\n", 0, "no property \"ID\""},
        {"unknown column", "1\t1\t1\n\nid\tpath\tcolour\n1\ta\tred\n", 0, "no property \"Colour\""},
        {"flag line too short", "1\n\nid\tpath\n1\tprefabs/fruit/apple\n", 0, "\"path\" has no cell in the flag line"},
        {"column 0 switched off", "\t1\n\nid\tpath\n1\tprefabs/fruit/apple\n", 0, "no key"},
        {"duplicate key", kHeader + "1\ta\n2\tb\n2\tc\n3\td\n", 2, "line 6: duplicate key 2"},
        {"empty integer cell", kHeader + "1\ta\n\tb\n", 1, "column \"Id\""},
        {"text in an integer cell", kHeader + "1\ta\nx\tb\n", 1, "\"x\" is not an integer"},
        {"integer out of range", kHeader + "1\ta\n2147483648\tb\n", 1, "out of the 32-bit integer range"},
    };
    for (const Case& c : cases) {
        FruitDataMgr mgr;
        try {
            mgr.LoadFromText("FruitData", c.text);
            ADD_FAILURE() << c.what << ": loaded";
        } catch (const DataTableError& e) {
            const std::string message = e.what();
            // The table's name must be in each message, since the caller may load several tables.
            EXPECT_NE(message.find("\"FruitData\""), std::string::npos) << c.what << ": " << message;
            EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
        }
        EXPECT_FALSE(mgr.isInit) << c.what;
        EXPECT_EQ(mgr.idDataDic.size(), c.rowsKept) << c.what;
    }
}

TEST(DataTableLoader, HeaderFaultsOnlyFailWhenARowReachesTheColumn) {
    // Both headers fail in the cases above, where a data row follows. Without a row the names are
    // not looked up and no key is needed, so the load succeeds.
    EXPECT_EQ(Message("1\t1\n\nID\tpath\n"), "");
    EXPECT_EQ(Message("\t1\n\nid\tpath\n"), "");
}

TEST(DataTableLoader, IntegerCellsAreDecimalWithOptionalSignAndSpaces) {
    // "007" is 7 because leading zeros do not mean octal. The smallest value is written as a
    // subtraction because 2147483648 alone does not fit an int.
    const std::vector<std::pair<std::string, int>> good = {
        {"0", 0}, {"42", 42}, {"-7", -7}, {"+7", 7}, {" 12 ", 12}, {"007", 7}, {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1}};
    for (const auto& [cell, value] : good) EXPECT_EQ(BeanType::ParseInt32(cell), value) << cell;
    // The whole cell must be one number: fractions, exponents, hex, doubled signs and a sign alone
    // are refused. The last two values lie just one step outside the 32-bit range.
    for (const std::string cell : {"", " ", "1.5", "1e3", "0x10", "12a", "+-1", "--1", "+", "-", "2147483648", "-2147483649"})
        EXPECT_THROW(BeanType::ParseInt32(cell), std::invalid_argument) << cell;
}
