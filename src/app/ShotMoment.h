#pragma once

#include <optional>
#include <string>

#include "platform/scene/Component.h"

/// Watches the game for one moment worth a picture (the first cut, the first gift hit, the win
/// window, the shop, ...) and says when a screenshot should be taken: `after` frames past the
/// end of the frame in which the moment was first seen. The moments are read off what the game
/// shows, not off frame counts, so a set of pictures keeps showing the same moments when the
/// courses, the fruit or the timings of the content change.
///
/// Once the moment is seen, a bot playing the game stops, so a window stays as it opened.
/// `shop` and `trails` are the moments the watcher brings about itself: once the first course
/// is ready it taps the main window's shop button, as a player would, and for `trails` then the
/// shop's trails tab.
class ShotMoment : public platform::Component {
    PLATFORM_COMPONENT(ShotMoment)

public:
    /// The moments that can be watched for.
    enum class Kind {
        ready,  ///< the first course is built and waits for the drag that starts the run
        run,    ///< the run has started
        thrown, ///< a whole fruit is in flight towards the player
        cut,    ///< the first pieces of a cut fruit are there
        slow,   ///< time runs slow
        gift,   ///< the first stroke through the gift fruit
        burst,  ///< the gift fruit bursts
        win,    ///< the win window is shown
        lose,   ///< the lose window is shown
        shop,   ///< the shop window is shown (opened by a tap on its button)
        trails, ///< the shop window shows its trails tab (opened by taps on the button and the tab)
        next,   ///< the course after a won level is built (the win window's "next" pressed)
    };
    /// A moment and the frames to wait after it.
    struct Spec {
        Kind kind = Kind::ready;
        int after = 0;
    };

    /// Reads "NAME" or "NAME+FRAMES" (`cut+8`; names as in `Names()`); nothing, with a one-line
    /// reason in `error`, for an unknown name or a count that is not plain digits up to 100000.
    static std::optional<Spec> Parse(const std::string& text, std::string& error);
    /// The moment names, separated by '|', for usage lines.
    static const char* Names();

    /// What to watch for; set before the first frame.
    Spec spec;

    void OnFrame() override;
    void OnLateFrame() override;

    /// True once the moment has been seen.
    bool seen() const { return seenFrame_ >= 0; }
    /// True once the moment has been seen and `after` more frames have run.
    bool due() const;

private:
    bool Happened();
    void TapShopButton();
    void TapTrailsTab();

    int seenFrame_ = -1;
    bool giftOpened_ = false;
    bool tapped_ = false;
    bool tabTapped_ = false;
    bool won_ = false;
};
