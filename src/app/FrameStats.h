#pragma once

#include <cstddef>
#include <string>
#include <vector>

/// What `--stats` reports about a run: how many frames ran, the CPU time of each frame on our
/// side (the engine's frame plus the scene's drawing calls, not the buffer swap), draw calls and
/// texture uploads. The first kWarmupFrames frames (first loads, first uploads) stay out of the
/// CPU figures and the upload count.
///
/// CPU time is the main thread's own (CLOCK_THREAD_CPUTIME_ID where there is one, else the
/// steady clock): on a busy machine the time the thread waits for a processor is not ours, and
/// a software GL driver's drawing threads are not either.
class FrameStats {
public:
    /// Frames at the start that are counted but not timed.
    static constexpr int kWarmupFrames = 2;
    /// How many of the slowest frames the report names.
    static constexpr int kSlowestListed = 5;

    /// Starts timing a frame.
    void BeginFrame();
    /// Ends the frame begun last, with what its drawing cost (0 and 0 when nothing was drawn).
    void EndFrame(int drawCalls, int textureUploads);

    /// Frames ended so far.
    int frames() const { return static_cast<int>(drawCalls_.size()); }
    /// Texture uploads after the warm-up frames.
    int uploadsAfterWarmup() const { return uploadsAfterWarmup_; }
    /// The report: one JSON line (no newline) with `liveObjects` as the objects left at the end,
    /// and `moreFields` (JSON fields without braces, such as the start-up split) at its end.
    /// Its "slowest_frames" lists the kSlowestListed slowest timed frames, slowest first, as
    /// [frame number counted from 1, milliseconds] pairs, to find what a spike belongs to.
    std::string Json(size_t liveObjects, const std::string& moreFields = {}) const;

private:
    // Milliseconds on the frame clock (see above) when the frame began.
    double begin_ = 0.0;
    std::vector<double> cpuMs_;
    std::vector<int> drawCalls_;
    int uploadsAfterWarmup_ = 0;
};
