/*
 * Times the game's data handling in memory, with no file access: reading a tab-separated trail
 * table into a TrailDataMgr, and turning a save record into JSON and back. The inputs come from
 * two helpers that return the same content on each call, so runs can be compared. Writing and
 * parsing a record are timed apart and then as a round trip.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "core/GameDataStruct.h"
#include "data/TrailDataMgr.h"

namespace {

// A trail table of `rows` rows with every column of the shipped one.
std::string MakeTrailTable(int rows) {
    std::string text = "1\t1\t1\t1\t1\t1\t1\nint\tstring\tint\tint\tstring\tstring\tstring\n"
                       "id\tname\tneedEnergy\tneedMoney\ticonPath\tdisplayName\tcolor\n";
    for (int id = 1; id <= rows; ++id) {
        const std::string n = std::to_string(id);
        // Row 7 becomes trail_7 with needEnergy 107, needMoney 10000 and icon path icons/trail7.
        // Data rows end in \r\n while the three header lines end in \n, so the loader meets both
        // line endings.
        text += n + "\ttrail_" + n + "\t" + std::to_string(100 + id) + "\t10000\ticons/trail" + n + "\tTrail " + n + "\t#FF6A00\r\n";
    }
    return text;
}

GameDataStruct SeasonedRecord() {
    GameDataStruct r;
    r._level = 137;
    r._swordId = 5;
    r._trailId = 4;
    r._money = 1234567;
    r.energy = 12.5f;
    r.trailUnLockId = {1, 2, 3, 4, 5};
    r.weaponUnLockId = {1, 3, 5, 2, 6, 4};
    return r;
}

void BM_LoadTable1000Rows(benchmark::State& state) {
    const std::string text = MakeTrailTable(1000);
    for (auto _ : state) {
        // A new manager each time means that every load fills an empty table; its construction and
        // destruction are timed as well.
        TrailDataMgr mgr;
        mgr.LoadFromText("TrailData", text);
        benchmark::DoNotOptimize(mgr.idDataDic.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LoadTable1000Rows)->Unit(benchmark::kMicrosecond);

void BM_SaveRecordSerialise(benchmark::State& state) {
    const GameDataStruct record = SeasonedRecord();
    for (auto _ : state) {
        std::string json = record.ToJson();
        benchmark::DoNotOptimize(json.data());
    }
}
BENCHMARK(BM_SaveRecordSerialise)->Unit(benchmark::kMicrosecond);

void BM_LoadRecordParse(benchmark::State& state) {
    const std::string json = SeasonedRecord().ToJson();
    for (auto _ : state) {
        GameDataStruct record = GameDataStruct::FromJson(json);
        benchmark::DoNotOptimize(record._money);
    }
}
BENCHMARK(BM_LoadRecordParse)->Unit(benchmark::kMicrosecond);

void BM_SaveAndLoadRecord(benchmark::State& state) {
    GameDataStruct record = SeasonedRecord();
    for (auto _ : state) {
        // Each pass serialises the record that the previous pass parsed, so the iterations form a
        // chain.
        record = GameDataStruct::FromJson(record.ToJson());
        benchmark::DoNotOptimize(record._money);
    }
}
BENCHMARK(BM_SaveAndLoadRecord)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
