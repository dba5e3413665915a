#pragma once

#include <cstdint>
#include <string>

#include "platform/math/Vector2.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

/// A bot that plays the game through the virtual pointer, as a player would: it drags to start,
/// moves the sword onto thrown fruit (or keeps it away with `miss`), strokes through the gift
/// fruit, and presses "next" on the win window and "back" on the lose window. It prints one line
/// per level and a summary, and asks the host to stop after `levels` levels.
class AutoPlayer : public platform::Component {
    PLATFORM_COMPONENT(AutoPlayer)

public:
    /// Never cut (to reach losses).
    bool miss = false;
    /// Machine-readable lines instead of text.
    bool json = false;
    /// Levels to play before asking to quit; 0 plays on.
    int levels = 0;
    /// One JSON line per game event (throws, cuts, slow motion, gift hits, breaches, sounds).
    bool events = false;

    void OnCreate() override;
    void OnFrame() override;
    void OnQuit() override;
    /// Takes the bot's listeners off the event bus and the engine: none may outlive the bot (a
    /// test or a host may remove it while the game goes on).
    void OnDestroy() override;

    /// Levels finished so far (won or lost).
    int played() const { return won_ + lost_; }
    int won() const { return won_; }
    int lost() const { return lost_; }

    /// Whether a whole fruit is flying its homing path (a thrown one, not one still in a hand or
    /// dropped from its flight by a cut).
    static bool WholeFruitInFlight();

private:
    void OnWin();
    void OnLose();
    void OnLevelChanged();
    void Report(const char* result, int level, int coins);
    void Steer(platform::Vector2 target);
    bool PressButton(platform::GameObject* page, const char* path);
    void OnGiftHit();
    void OnPlay(const struct PlayEvent& event);
    void WatchEvents();
    void TrackPace(bool running);
    double LevelSeconds() const;
    void Line(const std::string& text);

    platform::Vector2 pointer_;
    bool pressed_ = false;
    int startStep_ = 0;
    float windowWait_ = 0.0f;
    float sweep_ = 0.0f;
    double levelStart_ = 0.0;
    int won_ = 0;
    int lost_ = 0;
    bool awaitingRestart_ = false;

    // Event lines: what was last seen, and the pace of the current run.
    bool watching_ = false;
    double levelRealStart_ = 0.0;
    bool slow_ = false;
    bool running_ = false;
    bool levelOver_ = false;
    double runStart_ = 0.0;
    double firstThrow_ = -1.0;
    bool busy_ = false;
    double idleSince_ = 0.0;
    double longestGap_ = 0.0;
};
