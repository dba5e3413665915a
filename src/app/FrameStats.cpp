/*
 * Collects a CPU time, a draw call count and a texture upload count for each frame and sums them
 * up as one JSON line. A frame is measured between a begin and an end call, which must come in
 * pairs on the same thread, since the clock may count that thread's time only. Times and uploads
 * are kept only after the warm-up, draw calls from the first frame on.
 */
#include "app/FrameStats.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

// The value at fraction q (0..1) of the sorted values, nearest rank; 0 for none.
template <typename T>
T Quantile(std::vector<T> values, double q) {
    // The values come in by copy, so sorting them leaves the caller's list in frame order, which
    // the list of slowest frames relies on. For q = 0.5, five values give rank 3, index 2; four
    // give rank 2, the lower of the middle two.
    if (values.empty()) return T{};
    std::sort(values.begin(), values.end());
    size_t rank = static_cast<size_t>(std::ceil(q * static_cast<double>(values.size())));
    return values[std::min(values.size() - 1, rank > 0 ? rank - 1 : 0)];
}

// The main thread's CPU time in milliseconds, or the steady clock's where threads have no clock.
double FrameClockMs() {
#ifdef CLOCK_THREAD_CPUTIME_ID
    timespec now{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) == 0)
        return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) * 1e-6;
#endif
    // Also used when reading the thread clock fails.
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void FrameStats::BeginFrame() { begin_ = FrameClockMs(); }

void FrameStats::EndFrame(int drawCalls, int textureUploads) {
    double ms = FrameClockMs() - begin_;
    if (frames() >= kWarmupFrames) {
        cpuMs_.push_back(ms);
        uploadsAfterWarmup_ += textureUploads;
    }
    drawCalls_.push_back(drawCalls);
}

std::string FrameStats::Json(size_t liveObjects, const std::string& moreFields) const {
    char line[512];
    // The object is left open here; its closing brace comes with the return.
    std::snprintf(line, sizeof line,
                  "{\"event\":\"stats\",\"frames\":%d,\"cpu_ms_median\":%.4f,\"cpu_ms_p99\":%.4f,\"cpu_ms_max\":%.4f,"
                  "\"draw_calls_median\":%d,\"draw_calls_max\":%d,\"texture_uploads_after_warmup\":%d,"
                  "\"live_objects\":%zu",
                  frames(), Quantile(cpuMs_, 0.5), Quantile(cpuMs_, 0.99), Quantile(cpuMs_, 1.0),
                  Quantile(drawCalls_, 0.5), Quantile(drawCalls_, 1.0), uploadsAfterWarmup_, liveObjects);
    std::string json = line;
    // Timed frames start after the warm-up, so the i-th time belongs to frame kWarmupFrames + i + 1.
    std::vector<size_t> order(cpuMs_.size());
    // Positions are sorted instead of times, so each time can still be traced to its frame.
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    size_t listed = std::min(order.size(), static_cast<size_t>(kSlowestListed));
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(listed), order.end(),
                      [this](size_t a, size_t b) { return cpuMs_[a] > cpuMs_[b]; });
    json += ",\"slowest_frames\":[";
    for (size_t i = 0; i < listed; ++i) {
        char pair[64];
        std::snprintf(pair, sizeof pair, "%s[%zu,%.4f]", i ? "," : "", order[i] + kWarmupFrames + 1, cpuMs_[order[i]]);
        json += pair;
    }
    json += "]";
    // The extra fields must be bare name and value pairs, without braces or a leading comma.
    if (!moreFields.empty()) json += "," + moreFields;
    return json + "}";
}
