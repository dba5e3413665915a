#include "app/FrameStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The value at fraction q (0..1) of the sorted values, nearest rank; 0 for none.
template <typename T>
T Quantile(std::vector<T> values, double q) {
    if (values.empty()) return T{};
    std::sort(values.begin(), values.end());
    size_t rank = static_cast<size_t>(std::ceil(q * static_cast<double>(values.size())));
    return values[std::min(values.size() - 1, rank > 0 ? rank - 1 : 0)];
}

}  // namespace

void FrameStats::BeginFrame() { begin_ = std::chrono::steady_clock::now(); }

void FrameStats::EndFrame(int drawCalls, int textureUploads) {
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin_).count();
    if (frames() >= kWarmupFrames) {
        cpuMs_.push_back(ms);
        uploadsAfterWarmup_ += textureUploads;
    }
    drawCalls_.push_back(drawCalls);
}

std::string FrameStats::Json(size_t liveObjects, const std::string& moreFields) const {
    char line[512];
    std::snprintf(line, sizeof line,
                  "{\"event\":\"stats\",\"frames\":%d,\"cpu_ms_median\":%.4f,\"cpu_ms_p99\":%.4f,\"cpu_ms_max\":%.4f,"
                  "\"draw_calls_median\":%d,\"draw_calls_max\":%d,\"texture_uploads_after_warmup\":%d,"
                  "\"live_objects\":%zu",
                  frames(), Quantile(cpuMs_, 0.5), Quantile(cpuMs_, 0.99), Quantile(cpuMs_, 1.0),
                  Quantile(drawCalls_, 0.5), Quantile(drawCalls_, 1.0), uploadsAfterWarmup_, liveObjects);
    std::string json = line;
    if (!moreFields.empty()) json += "," + moreFields;
    return json + "}";
}
