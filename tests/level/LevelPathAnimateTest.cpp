#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "level/LevelPathAnimate.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/tween/Tweens.h"
#include "support/EngineFixture.h"

using namespace platform;

namespace {

class LevelPathAnimateTest : public EngineFixture {
protected:
    Transform* Point(Vector3 at, const std::string& tag) {
        GameObject* go = GameObject::Create("point");
        go->transform().SetPosition(at);
        go->SetTag(tag);
        return &go->transform();
    }

    // Steps 1/60 s frames until the player's tween count changes (a hop ended and the next began)
    // and returns the seconds it took.
    double TimeOfHop(Transform& player, LevelPathAnimate& path) {
        int start = path.index;
        double t0 = Time::timeAsDouble();
        for (int i = 0; i < 2000 && path.index == start; ++i) engine().Frame();
        (void)player;
        return Time::timeAsDouble() - t0;
    }
};

}  // namespace

TEST_F(LevelPathAnimateTest, FirstHopMovesTheDropThenTagsChooseTheKind) {
    GameObject* player = GameObject::Create("player");
    std::vector<Ref<Transform>> pts = {Point({0, 0, 0}, "path_jump"), Point({0, 0, 6}, "path_move"),
                                       Point({0, 0, 20}, "Untagged"), Point({0, 0, 26}, "path_move")};
    player->transform().SetPosition(pts[0]->position() + Vector3{0, 1.5f, 0});
    auto* path = player->AddComponent<LevelPathAnimate>();
    path->SetPoints(pts);
    engine().Frame();
    path->StartAnimate();
    // Hop 0 is a move even though point 0 is tagged for jumps: 0.2 units at 3 units/s.
    EXPECT_EQ(path->nextAction(), ActionType::jump);
    EXPECT_NEAR(TimeOfHop(player->transform(), *path), 0.2 / 3.0, 1.0 / 60 + 1e-6);
    // Hop 1 jumps (tag of point 0): 1.8 s whatever the distance.
    EXPECT_NEAR(TimeOfHop(player->transform(), *path), 1.8, 1.0 / 60 + 1e-6);
    // Hop 2 moves 14 units (tag of point 1): 14/3 s.
    EXPECT_NEAR(TimeOfHop(player->transform(), *path), 14.0 / 3.0, 1.0 / 60 + 1e-6);
    // Point 2 has another tag: hop 3 keeps moving, 6 units in 2 s.
    EXPECT_EQ(path->nextAction(), ActionType::move);
    EXPECT_NEAR(TimeOfHop(player->transform(), *path), 2.0, 1.0 / 60 + 1e-6);
    EXPECT_EQ(path->index, 4);
    EXPECT_EQ(Tweens::Count(player->transform()), 0);
    Vector3 end = player->transform().position();
    EXPECT_NEAR(end.z, 26.0f, 1e-4);
    EXPECT_NEAR(end.y, 1.3f, 1e-4);
    EXPECT_EQ(path->lookAt(), (Vector3{0, 1.3f, 26}));
}

TEST_F(LevelPathAnimateTest, SinglePointHopsOnceAndLooksAtItself) {
    GameObject* player = GameObject::Create("player");
    auto* path = player->AddComponent<LevelPathAnimate>();
    path->SetPoints({Point({0, 0, 3}, "path_move")});
    path->StartAnimate();
    EXPECT_EQ(path->lookAt(), (Vector3{0, 1.3f, 3}));
    engine().RunFor(2.0f);
    EXPECT_EQ(path->index, 1);
    EXPECT_EQ(Tweens::Count(player->transform()), 0);
}

TEST_F(LevelPathAnimateTest, WithoutPointsStartDoesNothingAndPauseHaltsTheRun) {
    GameObject* player = GameObject::Create("player");
    auto* path = player->AddComponent<LevelPathAnimate>();
    path->StartAnimate();
    EXPECT_EQ(Tweens::Count(player->transform()), 0);
    path->SetPoints({Point({0, 0, 30}, "path_move")});
    path->StartAnimate();
    engine().RunFor(1.0f);
    Tweens::Pause(player->transform());
    Vector3 halted = player->transform().position();
    engine().RunFor(1.0f);
    EXPECT_EQ(player->transform().position(), halted);
    Tweens::Play(player->transform());
    engine().RunFor(1.0f);
    EXPECT_GT(player->transform().position().z, halted.z + 2.5f);
}

TEST_F(LevelPathAnimateTest, PlayerTurnsTowardTheNextPointByAFixedFraction) {
    GameObject* player = GameObject::Create("player");
    auto* path = player->AddComponent<LevelPathAnimate>();
    path->SetPoints({Point({0, 0, 0}, "path_move"), Point({50, 0, 50}, "path_move")});
    player->transform().SetPosition({0, 1.5f, 0});
    path->StartAnimate();
    engine().Frame();
    // Half a percent of the way along the arc from no turn to the 45 degree look, normalised:
    // 2 atan(t sin(a/2) / ((1 - t) + t cos(a/2))) with t = 0.005 and a = 45 degrees.
    const double t = 0.005, half = 22.5 * 3.14159265358979 / 180.0;
    const double expected = 2.0 * std::atan2(t * std::sin(half), (1.0 - t) + t * std::cos(half)) * 180.0 / 3.14159265358979;
    EXPECT_NEAR(player->transform().eulerAngles().y, expected, 5e-3);
}

// Each hop's tween is linear: a move covers the same distance every frame, and a jump goes
// forward evenly while it rises and falls on one arc of height 1 over its start and end.
TEST_F(LevelPathAnimateTest, HopsGoEvenlyAndAJumpRisesOneUnit) {
    GameObject* player = GameObject::Create("player");
    std::vector<Ref<Transform>> pts = {Point({0, 0, 0}, "path_move"), Point({0, 0, 6}, "path_jump"),
                                       Point({0, 0, 16}, "path_move")};
    player->transform().SetPosition({0, 1.3f, 0});
    auto* path = player->AddComponent<LevelPathAnimate>();
    path->SetPoints(pts);
    path->StartAnimate();
    engine().Frame();
    struct Sample { int hop; float z, y; };
    std::vector<Sample> samples;
    for (int i = 0; i < 400 && path->index < 3; ++i) {
        engine().Frame();
        samples.push_back({path->index, player->transform().position().z, player->transform().position().y});
    }
    ASSERT_EQ(path->index, 3);
    const struct {
        int hop;
        float zFrom, zStep;
    } hops[] = {{1, 0.0f, 3.0f / 60.0f}, {2, 6.0f, 10.0f / 1.8f / 60.0f}};
    for (const auto& h : hops) {
        SCOPED_TRACE("hop " + std::to_string(h.hop));
        int inside = 0;
        for (size_t i = 1; i < samples.size(); ++i) {
            // Frames wholly inside the hop: the one before already belonged to it.
            if (samples[i].hop != h.hop || samples[i - 1].hop != h.hop) continue;
            ++inside;
            EXPECT_NEAR(samples[i].z - samples[i - 1].z, h.zStep, 1e-3f) << "frame " << i;
            const float p = (samples[i].z - h.zFrom) / 10.0f;
            const float arc = h.hop == 2 ? 4.0f * p * (1.0f - p) : 0.0f;
            EXPECT_NEAR(samples[i].y, 1.3f + arc, 2e-3f) << "frame " << i;
        }
        EXPECT_GT(inside, 90);
    }
}
