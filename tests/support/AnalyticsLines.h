#pragma once

#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

#include "platform/sdk/JsonLinesRecorder.h"

/// The raw lines of analytics.jsonl in the current data folder.
inline std::vector<std::string> AnalyticsFileLines() {
    std::vector<std::string> lines;
    std::ifstream in(platform::JsonLinesRecorder::FilePath());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

/// Every line of analytics.jsonl parsed (a line that is not JSON fails the parse loudly).
inline std::vector<nlohmann::json> AnalyticsFileRecords() {
    std::vector<nlohmann::json> out;
    for (const std::string& line : AnalyticsFileLines()) out.push_back(nlohmann::json::parse(line));
    return out;
}
