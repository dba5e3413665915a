/*
 * Checks the tween system by stepping a simulated engine in fixed frames and comparing positions,
 * values, callback counts and real times with worked-out results. Most tests start tweens through
 * `Tweens`, advance with `Frame`, `RunFor` or `RunUntil`, then look at the transform, the returned
 * `Tween` handle or the per-target counts. Tweens are grouped by target, and an object and its
 * transform are two different targets, which several tests depend on. Callbacks record into locals
 * captured by reference, so those locals have to outlive the frames that run the callbacks.
 * Expected numbers follow from the step length, so changing `kStep` changes the sample counts and
 * indices used below.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/log/Debug.h"
#include "platform/math/Mathf.h"
#include "platform/random/Random.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/Tweens.h"
#include "support/EngineFixture.h"

using namespace platform;

namespace {

// Tests count frames from this: 0.5 s is 30 frames and 1.5 s is 90. The shake tests set a finer
// step of their own.
constexpr float kStep = 1.0f / 60.0f;

// Real time is not stretched by the time scale, so a scaled 0.8 s call at scale 0.1 measures as 8
// s here.
double Now() { return Time::realtimeSinceStartupAsDouble(); }

// Runs `start` in its first frame step, the way game components start tweens.
class Starter : public Component {
    // `OnFrame` runs again on later frames, so the function is moved out and used up by the first
    // call that finds it set.
    PLATFORM_COMPONENT(Starter)

public:
    std::function<void()> start;
    void OnFrame() override {
        if (!start) return;
        auto fn = std::move(start);
        // A moved-from `std::function` has an unspecified value, so it is cleared explicitly.
        // Doing this before the call also lets `fn` store a new function in `start` without it
        // being wiped afterwards.
        start = nullptr;
        fn();
    }
};

class TweensTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Set after the base set-up, because it adjusts the engine that the fixture provides.
        // Tests needing finer sampling override it in their own body.
        engine().SetSimulatedStep(kStep);
        Debug::SetEcho(false);
    }
    void TearDown() override {
        Debug::SetEcho(true);
        EngineFixture::TearDown();
    }
    // Gives access to `activeCount()`, which covers tweens of all targets and those with none,
    // whereas `Tweens::Count` looks at one target.
    TweenManager& manager() { return engine().GetSystem<TweenManager>(); }
    // Runs frames until `done` holds, at most `limit` seconds; returns the real time then.
    double RunUntil(const bool& done, double limit = 30.0) {
        // `done` is taken by reference so that the loop sees a callback change it. It is tested
        // between frames, so the returned time is that of the frame in which it turned true, or
        // the first frame at or past the limit if it never did.
        double end = Now() + limit;
        while (!done && Now() < end) engine().Frame();
        return Now();
    }
};

}  // namespace

// One row of the timing table. `start` receives the completion callback instead of returning a
// tween, so a row can chain several tweens and report only the last one.
struct TimingCase {
    const char* name;
    float timeScale;
    bool fromFrameStep;  // made inside a component's frame step instead of between frames
    // Starts the tween(s) on `t`; calls `done` from the last completion.
    std::function<void(Transform& t, std::function<void()> done)> start;
    double seconds;  // real seconds from the start until `done`
    bool checkEnd;   // the transform must then stand exactly on `end`
    Vector3 end;
};

// Runs each row on a new object and measures real time from just before the start to the final
// completion. Rows differ in time scale and in whether the tween is made between frames or within
// one, since neither place may cost an extra frame.
TEST_F(TweensTest, TimingsTheGameReliesOn) {
    const Vector3 six{6, 0, 0};
    const std::vector<TimingCase> cases = {
        {"speed-based move, 6 units at 3 units/s", 1.0f, false,
         [&](Transform& t, std::function<void()> done) {
             // With `SetSpeedBased` the third argument is units per second rather than a duration:
             // 6 units / 3 gives the 2 s expected below.
             Tweens::Move(t, six, 3.0f).SetSpeedBased().SetEase(Ease::Linear).OnComplete(done);
         },
         2.0, true, six},
        {"speed-based move made in a frame step", 1.0f, true,
         [&](Transform& t, std::function<void()> done) {
             Tweens::Move(t, six, 3.0f).SetSpeedBased().SetEase(Ease::Linear).OnComplete(done);
         },
         2.0, true, six},
        {"fixed-duration move", 1.0f, false,
         [&](Transform& t, std::function<void()> done) { Tweens::Move(t, six, 1.5f).OnComplete(done); }, 1.5, true,
         six},
        {"two speed-based hops chained in the completion", 1.0f, true,
         [&](Transform& t, std::function<void()> done) {
             // The completion runs after this function has returned, so it copies the pointer and
             // `done` instead of referring to the parameters. The hops take 6 / 3 + 3 / 3 = 3 s,
             // which leaves no room for a lost frame between them.
             Transform* tp = &t;
             Tweens::Move(t, six, 3.0f).SetSpeedBased().SetEase(Ease::Linear).OnComplete([tp, done] {
                 Tweens::Move(*tp, {6, 0, 3}, 3.0f).SetSpeedBased().SetEase(Ease::Linear).OnComplete(done);
             });
         },
         3.0, true, Vector3{6, 0, 3}},
        {"jump over 2 units", 1.0f, false,
         [&](Transform& t, std::function<void()> done) {
             // A jump's last argument is its whole duration whatever the distance, so this row and
             // the 40-unit one both expect 1.8 s.
             Tweens::Jump(t, {2, 0, 0}, 1.0f, 1, 1.8f).SetEase(Ease::Linear).OnComplete(done);
         },
         1.8, true, Vector3{2, 0, 0}},
        {"jump over 40 units", 1.0f, false,
         [&](Transform& t, std::function<void()> done) {
             Tweens::Jump(t, {0, 1, 40}, 1.0f, 1, 1.8f).SetEase(Ease::Linear).OnComplete(done);
         },
         1.8, true, Vector3{0, 1, 40}},
        {"scaled delayed call of 0.8 s at time scale 0.1", 0.1f, false,
         [](Transform&, std::function<void()> done) { Tweens::DelayedCall(0.8f, done, false); }, 8.0, false, {}},
        {"real-time delayed call of 3 s at time scale 0.1", 0.1f, false,
         [](Transform&, std::function<void()> done) { Tweens::DelayedCall(3.0f, done, true); }, 3.0, false, {}},
        {"scaled move at time scale 0.5", 0.5f, false,
         [&](Transform& t, std::function<void()> done) { Tweens::Move(t, six, 1.0f).OnComplete(done); }, 2.0, true,
         six},
        {"real-time move at time scale 0.1", 0.1f, false,
         [&](Transform& t, std::function<void()> done) {
             // `SetUpdate(true)` takes the move off the scaled clock. On scaled time this 1 s move
             // would need 10 s at scale 0.1.
             Tweens::Move(t, six, 1.0f).SetUpdate(true).OnComplete(done);
         },
         1.0, true, six},
    };
    for (const TimingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the tween is created, and set again for each row, so no row inherits the
        // scale of the one before.
        Time::SetTimeScale(c.timeScale);
        GameObject* go = GameObject::Create(c.name);
        bool done = false;
        double startedAt = -1;
        double doneAt = -1;
        // Takes the time inside the completion itself, so the measurement does not depend on when
        // `RunUntil` next looks at `done`.
        auto onDone = [&] {
            done = true;
            doneAt = Now();
        };
        // The start time is read right before the tween is made. For a row started in a frame step
        // that is the time within that frame, not the time when the component was added.
        auto begin = [&, go] {
            startedAt = Now();
            c.start(go->transform(), onDone);
        };
        if (c.fromFrameStep) {
            go->AddComponent<Starter>()->start = begin;
        } else {
            begin();
        }
        // The default limit of 30 s is well above the longest row, 8 s, so a tween that never
        // completes fails the assertion below instead of hanging the test.
        RunUntil(done);
        ASSERT_TRUE(done);
        // One frame is about 0.0167 s, far more than this tolerance, so finishing a single frame
        // early or late fails.
        EXPECT_NEAR(doneAt - startedAt, c.seconds, 1e-4);
        if (c.checkEnd) {
            EXPECT_EQ(go->transform().position(), c.end);
        }
        EXPECT_EQ(Tweens::Count(go->transform()), 0);
        Object::DestroyImmediate(go);
    }
}

// Samples the jump on every frame, subtracts the straight line from start to target, and keeps the
// highest remainder of each hop. The cases cover a level jump, a far one, one that ends higher
// than it began and one with three hops.
TEST_F(TweensTest, JumpPeaksAtItsPowerAboveTheLineInEveryHop) {
    struct JumpCase {
        Vector3 target;
        float power;
        int jumps;
    };
    for (const JumpCase& c : {JumpCase{{3, 0, 0}, 1.0f, 1}, JumpCase{{0, 0, 30}, 2.5f, 1},
                              JumpCase{{0, 2, 6}, 1.0f, 1}, JumpCase{{4, 0, 0}, 0.5f, 3}}) {
        // Labels the case by number: power 2.5 with one jump prints 251, power 0.5 with three
        // prints 53.
        SCOPED_TRACE(c.power * 100 + c.jumps);
        GameObject* go = GameObject::Create("jumper");
        Tween jump = Tweens::Jump(go->transform(), c.target, c.power, c.jumps, 1.2f).SetEase(Ease::Linear);
        std::vector<float> hopPeaks(static_cast<size_t>(c.jumps), 0.0f);
        while (jump.IsActive()) {
            engine().Frame();
            // The last frame ends the tween, after which the handle no longer gives a usable
            // elapsed time. Leaving here also keeps `p` below 1, so that `hop` stays inside
            // `hopPeaks`.
            if (!jump.IsActive()) break;
            float p = jump.Elapsed() / 1.2f;
            Vector3 at = go->transform().position();
            EXPECT_NEAR(at.z, c.target.z * p, 1e-3);  // x and z follow the ease over the whole jump
            // The new object starts at the origin, so the line's height is `target.y * p`. For the
            // target at height 2, the line is at 1 halfway, and a peak of power 1 puts the object
            // at 2.
            float above = at.y - c.target.y * p;
            // Truncation picks the hop: 0.5 s of 1.2 s is p = 0.417, and times 3 jumps gives 1.25,
            // so hop 1.
            size_t hop = static_cast<size_t>(p * static_cast<float>(c.jumps));
            hopPeaks[hop] = std::max(hopPeaks[hop], above);
            EXPECT_LE(above, c.power + 1e-4f);
        }
        // The 1.2 s are 72 frames, so three hops get 24 frames each and the middle of a hop falls
        // on a sample. The tolerance is relative because the powers differ.
        for (float peak : hopPeaks) EXPECT_NEAR(peak, c.power, 0.01f * c.power);
        EXPECT_EQ(go->transform().position(), c.target);
        Object::DestroyImmediate(go);
    }
}

// The move covers 6 units in 2 s, so 3 units per second: 0.5 s brings it to 1.5, and the 4.5 units
// left need another 1.5 s.
TEST_F(TweensTest, PauseThenPlayResumesFromWhereItStopped) {
    GameObject* go = GameObject::Create("player");
    bool done = false;
    Tweens::Move(go->transform(), {6, 0, 0}, 2.0f).SetEase(Ease::Linear).OnComplete([&] { done = true; });
    engine().RunFor(0.5f);
    // `Pause` and `Play` return how many tweens they affected.
    EXPECT_EQ(Tweens::Pause(go->transform()), 1);
    Vector3 held = go->transform().position();
    EXPECT_NEAR(held.x, 1.5f, 1e-4);
    // Longer than the whole tween, so a clock that kept running during the pause would finish it
    // here.
    engine().RunFor(5.0f);
    EXPECT_EQ(go->transform().position(), held);
    // A paused tween still counts as belonging to its target, but not as playing.
    EXPECT_EQ(Tweens::Count(go->transform()), 1);
    EXPECT_EQ(Tweens::CountPlaying(go->transform()), 0);
    EXPECT_FALSE(done);

    EXPECT_EQ(Tweens::Play(go->transform()), 1);
    double resumedAt = Now();
    engine().Frame();
    // One step on from the held position: 1.5 + 3 / 60 = 1.55. The 5 s spent paused are not caught
    // up.
    EXPECT_NEAR(go->transform().position().x, 1.5f + 3.0f * kStep, 1e-4);
    double doneAt = RunUntil(done);
    // `resumedAt` was read before the single frame above, so the full 1.5 s remain to be measured.
    EXPECT_NEAR(doneAt - resumedAt, 1.5, 1e-4);
    EXPECT_EQ(go->transform().position(), Vector3(6, 0, 0));
}

// One kind of tween for the kill test. Both out-parameters are references that the tween's
// callbacks keep, so the caller's variables must stay alive while the tween can still run.
struct KillCase {
    const char* name;
    // Starts one tween on `go`, reporting every value write into `value` and completions into `completed`.
    std::function<Tween(GameObject& go, float& value, int& completed)> start;
    bool onObject;        // the tween's target is the object (else its transform)
    Vector3 endPosition;  // where a completed kill leaves the transform
    // Zero doubles as the marker for no value check, so a row whose tween truly ends on 0 could
    // not be checked through this field.
    float endValue;       // the value a completed kill reports (value tweens; 0: none)
};

// Crosses five kinds of tween with completing or not, and with a kill before the first frame or at
// 0.4 s of 1 s, making 20 runs.
TEST_F(TweensTest, KillWithoutCompletingFreezesAndWithCompletingLandsOnTheEnd) {
    const std::vector<KillCase> cases = {
        {"move",
         [](GameObject& go, float&, int& completed) {
             return Tweens::Move(go.transform(), {5, 5, 5}, 1.0f).OnComplete([&completed] { ++completed; });
         },
         false, {5, 5, 5}, 0},
        {"jump",
         [](GameObject& go, float&, int& completed) {
             return Tweens::Jump(go.transform(), {4, 0, 4}, 2.0f, 2, 1.0f).OnComplete([&completed] { ++completed; });
         },
         false, {4, 0, 4}, 0},
        {"position shake",
         [](GameObject& go, float&, int& completed) {
             // A completed shake goes back to where it began, so its end is the {1, 2, 3} that the
             // test sets, not a shaken position.
             return Tweens::ShakePosition(go.transform(), 1.0f, 1.0f, 10, 90, false, true)
                 .OnComplete([&completed] { ++completed; });
         },
         false, {1, 2, 3}, 0},
        {"value tween",
         [](GameObject& go, float& value, int& completed) {
             // A value tween has no transform to act as its target, so it is given the object.
             // Without a target, `Kill(target)` could not find it.
             return Tweens::Float(10, 20, 1.0f, [&value](float v) { value = v; })
                 .SetTarget(go)
                 .OnComplete([&completed] { ++completed; });
         },
         true, {1, 2, 3}, 20},
        {"delayed call with a target",
         [](GameObject& go, float&, int& completed) {
             return Tweens::DelayedCall(1.0f, [&completed] { ++completed; }).SetTarget(go);
         },
         true, {1, 2, 3}, 0},
    };
    for (const KillCase& c : cases) {
        for (bool complete : {false, true}) {
            // With 0 no frame has run between creation and the kill, so a completing kill has to
            // reach the end without the tween having stepped.
            for (float before : {0.0f, 0.4f}) {  // killed before its first step, or part-way
                SCOPED_TRACE(std::string(c.name) + (complete ? " completing" : " not completing") +
                             (before > 0 ? " part-way" : " at once"));
                GameObject* go = GameObject::Create("target");
                go->transform().SetPosition({1, 2, 3});
                // Lies outside the 10 to 20 range of the value tween, so any write before the kill
                // shows up.
                float value = -1;
                int completed = 0;
                Tween tween = c.start(*go, value, completed);
                // The casts give both branches of the conditional one common type, `Object&`.
                // Choosing the wrong one of the two would make `Kill` find nothing and return 0.
                Object& target = c.onObject ? static_cast<Object&>(*go) : static_cast<Object&>(go->transform());
                if (before > 0) engine().RunFor(before);
                // Position and value are recorded just before the kill. A kill without completing
                // must leave both as they are, even part-way.
                Vector3 at = go->transform().position();
                float valueAt = value;
                EXPECT_EQ(Tweens::Kill(target, complete), 1);
                EXPECT_FALSE(tween.IsActive());
                EXPECT_EQ(Tweens::Count(target), 0);
                if (complete) {
                    // The completion callback has already run when `Kill` returns; no further
                    // frame is needed.
                    EXPECT_EQ(completed, 1);
                    EXPECT_EQ(go->transform().position(), c.endPosition);
                    if (c.endValue != 0) {
                        EXPECT_EQ(value, c.endValue);
                    }
                } else {
                    EXPECT_EQ(completed, 0);
                    EXPECT_EQ(go->transform().position(), at);
                    EXPECT_EQ(value, valueAt);
                }
                // Twice the 1 s duration, so a tween that was still alive would have shown itself
                // by the end.
                engine().RunFor(2.0f);  // nothing moves or completes afterwards
                EXPECT_EQ(completed, complete ? 1 : 0);
                if (!complete) {
                    EXPECT_EQ(go->transform().position(), at);
                }
                Object::DestroyImmediate(go);
            }
        }
    }
}

// Puts two moves on one transform, one on another, and a delayed call on the first object itself,
// then checks that each operation touches just its own group.
TEST_F(TweensTest, KillReachesOnlyTheGivenTarget) {
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    Tweens::Move(a->transform(), {1, 0, 0}, 1.0f);
    Tweens::Move(a->transform(), {0, 1, 0}, 1.0f);
    Tweens::Move(b->transform(), {1, 0, 0}, 1.0f);
    Tweens::DelayedCall(1.0f, [] {}).SetTarget(*a);  // the object, not its transform
    // Both moves count: starting a second move on a transform does not replace the first.
    EXPECT_EQ(Tweens::Kill(a->transform()), 2);
    EXPECT_EQ(Tweens::Count(b->transform()), 1);
    EXPECT_EQ(Tweens::Count(*a), 1);
    // Pausing `b` must leave the call on `a` playing, which the next line checks.
    EXPECT_EQ(Tweens::Pause(b->transform()), 1);
    EXPECT_EQ(Tweens::CountPlaying(*a), 1);
}

// The object goes before any frame has run. Update, completion and value-setter callbacks all add
// to one counter, so a single stray call of any kind is seen.
TEST_F(TweensTest, ADestroyedTargetDropsItsTweensWithoutRunningAnything) {
    GameObject* go = GameObject::Create("doomed");
    int calls = 0;
    auto count = [&calls] { ++calls; };
    Tweens::Move(go->transform(), {1, 0, 0}, 1.0f).OnUpdate(count).OnComplete(count);
    Tweens::ShakeRotation(go->transform(), 1.0f, 5.0f).OnUpdate(count).OnComplete(count);
    Tweens::Float(0, 1, 1.0f, [&calls](float) { ++calls; }).SetTarget(*go).OnComplete(count);
    // Shorter than one frame, so it would fire on the very first step if it survived the
    // destruction.
    Tweens::DelayedCall(0.01f, count).SetTarget(go->transform());
    // Has no target, so the destruction does not concern it. It ends by itself at 0.5 s, which is
    // why the active count can be 0 after 2 s.
    Tween untargeted = Tweens::DelayedCall(0.5f, [] {});
    Object::DestroyImmediate(go);
    engine().RunFor(2.0f);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(manager().activeCount(), 0u);
    EXPECT_FALSE(untargeted.IsActive());
}

// The counterpart of the test above with a tween already half-way and a deferred destruction,
// where the object lives on until the end of the frame.
TEST_F(TweensTest, DestroyedLaterTheTweenStopsWritingAtOnce) {
    GameObject* go = GameObject::Create("doomed");
    // The reference tests false once the object is gone, so the update callback can tell whether
    // it was called too late.
    Ref<GameObject> ref(go);
    int completions = 0;
    bool destroyedSeen = false;
    Tweens::Move(go->transform(), {1, 0, 0}, 1.0f).OnUpdate([&] {
        if (!ref) destroyedSeen = true;
    }).OnComplete([&] { ++completions; });
    engine().RunFor(0.5f);
    Object::Destroy(go);  // at the end of this frame
    // The move had 0.5 s left, so 1 s would be enough for it to complete if it had not been
    // dropped.
    engine().RunFor(1.0f);
    EXPECT_FALSE(ref.alive());
    EXPECT_FALSE(destroyedSeen);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(manager().activeCount(), 0u);
}

// A tween started from a completion reads its start value in that phase but advances by no time,
// so a chain shows no jump and loses no frame.
TEST_F(TweensTest, ANewTweenFromACompletionTakesItsFirstStepInThatSamePhase) {
    GameObject* go = GameObject::Create("player");
    Tween second;
    Tweens::Move(go->transform(), {3, 0, 0}, 0.5f).SetEase(Ease::Linear).OnComplete([&] {
        EXPECT_EQ(Tweens::Count(go->transform()), 0);  // the finished one no longer counts
        second = Tweens::Move(go->transform(), {3, 0, 3}, 1.0f).SetEase(Ease::Linear);
    });
    engine().RunFor(0.5f);
    ASSERT_TRUE(second.IsActive());
    // Still zero after `RunFor` returns: the first step only started the tween, and time begins to
    // count with the next frame.
    EXPECT_EQ(second.Elapsed(), 0.0f);
    // It has read its start value already: a change made now is not where it starts from.
    go->transform().SetPosition({100, 0, 0});
    engine().Frame();
    // Start and end share x = 3, so x stays there. Had the start been read only now, x would be
    // about 100 - 97 / 60 = 98.4. One step moves z by 3 / 60 = 0.05.
    EXPECT_NEAR(go->transform().position().x, 3.0f, 1e-5);
    EXPECT_NEAR(go->transform().position().z, 3.0f * kStep, 1e-5);
}

// Changes the set of tweens from inside callbacks in three ways: a completion that kills three and
// starts 200, an update that kills its own tween, and an update that completes 200 others.
TEST_F(TweensTest, CallbacksMayKillAndStartTweensWhileTweensStep) {
    GameObject* go = GameObject::Create("busy");
    Transform& t = go->transform();
    std::vector<Tween> started;
    int completions = 0;
    // Killed by the first tween's completion before they finish, in the same phase.
    for (int i = 0; i < 3; ++i) Tweens::Move(t, {0, 0, 9}, 0.1f).OnComplete([&] { ++completions; });
    Tweens::DelayedCall(0.05f, [&] {
        // The delayed call has the object as its target, so killing by the transform finds the
        // three moves and not the tween whose callback is running.
        EXPECT_EQ(Tweens::Kill(t, false), 3);
        // Enough new tweens to move the storage while this completion runs.
        for (int i = 0; i < 200; ++i) started.push_back(Tweens::Move(t, {1, 0, 0}, 1.0f).OnComplete([&] { ++completions; }));
    }).SetTarget(*go);
    engine().RunFor(0.05f);
    ASSERT_EQ(started.size(), 200u);
    // The handles were taken while the storage was growing, so this checks that they still lead to
    // their tweens afterwards.
    for (const Tween& s : started) ASSERT_TRUE(s.IsActive());
    EXPECT_EQ(Tweens::Count(t), 200);

    // One kills its own tween from its update; another completes all of the target's from its update.
    Tween self = Tweens::Float(0, 1, 1.0f, nullptr).SetTarget(*go);
    int selfUpdates = 0;
    // The setter is null because only the update callback matters here. Capturing the handle by
    // reference lets the tween end itself, and a second update would raise the count above 1.
    self.OnUpdate([&] {
        ++selfUpdates;
        self.Kill();
    });
    int completer = 0;
    Tweens::Float(0, 1, 1.0f, nullptr).SetTarget(t.gameObject()).OnUpdate([&] {
        // The post-increment is 0 only on the first update, so the kill happens once. The
        // completing tween targets the object, so it is not among those it kills.
        if (completer++ == 0) Tweens::Kill(t, true);
    });
    engine().Frame();
    EXPECT_EQ(selfUpdates, 1);
    // One completion for each of the 200 new moves. The three moves killed earlier without
    // completing must not have added any.
    EXPECT_EQ(completions, 200);
    EXPECT_EQ(Tweens::Count(t), 0);
    EXPECT_EQ(t.position(), Vector3(1, 0, 0));
}

// The finished tween has to leave its target's set before its completion runs. Otherwise the
// completing kill inside would find it again and call the same callback once more.
TEST_F(TweensTest, ACompletionThatKillsItsOwnTargetWithCompletingRunsOnce) {
    GameObject* go = GameObject::Create("cam");
    int done = 0;
    Tweens::ShakePosition(go->transform(), 0.1f, 1.0f).OnComplete([&] {
        ++done;
        Tweens::Kill(go->transform(), true);
    });
    engine().RunFor(0.2f);
    EXPECT_EQ(done, 1);
}

// Both tweens end at 0.1 s, and the one that throws was created first, so the exception must not
// cut off the rest of that phase.
TEST_F(TweensTest, AThrowingCallbackIsLoggedAndTheOtherTweensGoOn) {
    GameObject* go = GameObject::Create("t");
    Tweens::DelayedCall(0.1f, [] { throw std::runtime_error("tween callback failed"); });
    bool other = false;
    Tweens::Move(go->transform(), {1, 0, 0}, 0.1f).OnComplete([&] { other = true; });
    engine().RunFor(0.2f);
    EXPECT_TRUE(other);
    // Asserted rather than expected, since the next line reads the last captured text.
    ASSERT_EQ(Debug::ErrorCount(), 1);
    EXPECT_NE(Debug::CapturedTexts().back().find("tween callback failed"), std::string::npos);
}

// The setter is called once per frame, so 1.5 s at 60 frames per second gives 90 values. The first
// is the value after one step, not the start value 0.
TEST_F(TweensTest, ValueTweenHandsEveryStepAndEndsOnTheEndValue) {
    std::vector<float> values;
    bool done = false;
    Tweens::Float(0, 25, 1.5f, [&](float v) { values.push_back(v); }).OnComplete([&] { done = true; });
    RunUntil(done);
    // Asserted because the fixed index below depends on this size.
    ASSERT_EQ(values.size(), 90u);
    EXPECT_EQ(values.back(), 25.0f);
    for (size_t i = 1; i < values.size(); ++i) EXPECT_GT(values[i], values[i - 1]);
    // Out-quad by default: a third of the way in, well past a third of the value.
    EXPECT_NEAR(values[29], 25.0f * EvaluateEase(Ease::OutQuad, 30.0f / 90.0f), 1e-3);
}

// `SetLoops` takes the total number of cycles: 3 cycles of 0.5 s last 1.5 s, and 2 yoyo cycles
// last 1 s, once forward and once back. -1 never ends.
TEST_F(TweensTest, LoopsRepeatOrAlternate) {
    std::vector<float> restart, yoyo, forever;
    bool restartDone = false, yoyoDone = false;
    Tweens::Float(0, 1, 0.5f, [&](float v) { restart.push_back(v); })
        .SetEase(Ease::Linear)
        .SetLoops(3)
        .OnComplete([&] { restartDone = true; });
    Tweens::Float(0, 1, 0.5f, [&](float v) { yoyo.push_back(v); })
        .SetEase(Ease::Linear)
        .SetLoops(2, LoopType::Yoyo)
        .OnComplete([&] { yoyoDone = true; });
    Tween endless = Tweens::Float(0, 1, 0.5f, [&](float v) { forever.push_back(v); }).SetLoops(-1, LoopType::Yoyo);
    // No frame has run since the three tweens were made, so one start time serves them all.
    double start = Now();
    double yoyoAt = RunUntil(yoyoDone);
    EXPECT_NEAR(yoyoAt - start, 1.0, 1e-4);
    // An even number of yoyo cycles ends on the start value, not on the end value.
    EXPECT_EQ(yoyo.back(), 0.0f);
    EXPECT_NEAR(yoyo[29], 1.0f, 1e-4);  // the turn
    // Carries on from 1 s, where the yoyo stopped, so the time is still measured from the common
    // start.
    double restartAt = RunUntil(restartDone);
    EXPECT_NEAR(restartAt - start, 1.5, 1e-4);
    EXPECT_EQ(restart.back(), 1.0f);
    // Each cycle is 30 steps, so index 30 is the first step of the second cycle, at 1 / 30.
    EXPECT_NEAR(restart[30], 1.0f / 30.0f, 1e-3);  // the second cycle began from the start again
    // Twenty more cycles of 0.5 s, and the endless tween must still be active.
    engine().RunFor(10.0f);
    EXPECT_TRUE(endless.IsActive());
}

// The rounding applies to the steps in between too, not just to the end, so each frame of the 1 s
// move is checked.
TEST_F(TweensTest, SnappingWritesWholeNumbers) {
    GameObject* go = GameObject::Create("snap");
    Tweens::Move(go->transform(), {10, -7, 3}, 1.0f).SetSnapping();
    for (int i = 0; i < 60; ++i) {
        engine().Frame();
        Vector3 p = go->transform().position();
        EXPECT_EQ(p.x, std::round(p.x));
        EXPECT_EQ(p.y, std::round(p.y));
    }
    EXPECT_EQ(go->transform().position(), Vector3(10, -7, 3));
}

// The root sits at x = 10 with scale 2, so world x = 0 means a local x of (0 - 10) / 2 = -5. A
// move that wrote its target as a local position would end at world x = 10.
TEST_F(TweensTest, MoveTargetsTheWorldPositionUnderAParent) {
    GameObject* root = GameObject::Create("root");
    root->transform().SetPosition({10, 0, 0});
    root->transform().SetLocalScale({2, 2, 2});
    GameObject* child = GameObject::Create("child");
    child->transform().SetParent(&root->transform(), false);
    bool done = false;
    Tweens::Move(child->transform(), {0, 4, 0}, 0.5f).OnComplete([&] { done = true; });
    RunUntil(done);
    Vector3 p = child->transform().position();
    EXPECT_NEAR(p.x, 0.0f, 1e-4);
    EXPECT_NEAR(p.y, 4.0f, 1e-4);
    EXPECT_NEAR(child->transform().localPosition().x, -5.0f, 1e-4);
}

TEST_F(TweensTest, HandlesOfFinishedTweensDoNothing) {
    GameObject* go = GameObject::Create("h");
    Tween first = Tweens::Move(go->transform(), {1, 0, 0}, 0.1f);
    engine().RunFor(0.2f);
    EXPECT_FALSE(first.IsActive());
    // Its slot is reused by a new tween; the old handle must not reach it.
    Tween second = Tweens::Move(go->transform(), {2, 0, 0}, 1.0f);
    // Were the old handle matched by slot alone, one of these two calls would stop `second`.
    first.Kill();
    first.Pause();
    EXPECT_TRUE(second.IsPlaying());
    Tween empty;
    // A default handle refers to no tween. Its setters can still be chained, and they have no
    // effect.
    empty.SetEase(Ease::Linear).Kill();
    EXPECT_FALSE(empty.IsActive());
    // Misuse is reported by an exception: a value tween cannot be speed-based, and a move cannot
    // be given another target than its transform.
    EXPECT_THROW(Tweens::Float(0, 1, 1, nullptr).SetSpeedBased(), std::logic_error);
    EXPECT_THROW(Tweens::Move(go->transform(), {}, 1).SetTarget(*go), std::logic_error);
}

// A speed-based duration is distance divided by speed, and the distance is unknown until the start
// position is read in the first frame. Until then `Duration` gives 0.
TEST_F(TweensTest, SpeedBasedDurationIsKnownOnceTheMoveStarts) {
    GameObject* go = GameObject::Create("s");
    go->transform().SetPosition({0, 0, 0});
    Tween move = Tweens::Move(go->transform(), {0, 0.2f, 0}, 3.0f).SetSpeedBased().SetEase(Ease::Linear);
    EXPECT_EQ(move.Duration(), 0.0f);
    engine().Frame();
    // 0.2 units at 3 units per second is about 0.067 s, or four frames, so the tween is still
    // alive to be asked.
    EXPECT_NEAR(move.Duration(), 0.2f / 3.0f, 1e-6);
    // Zero distance: done at its first step.
    GameObject* still = GameObject::Create("still");
    bool done = false;
    Tweens::Move(still->transform(), still->transform().position(), 3.0f).SetSpeedBased().OnComplete([&] { done = true; });
    engine().Frame();
    EXPECT_TRUE(done);
}

// Arguments for one shake. `strength` is in units for a position shake and in degrees for a
// rotation shake.
struct ShakeCase {
    const char* name;
    bool rotation;
    float duration;
    float strength;
    float vibrato;
    float randomness;
    bool fadeOut;
    Ease ease;
};

// Measures the distance from the start on every frame and checks the largest overall, the largest
// in the last quarter, and the resting place. These are bounds, not exact paths, because the
// directions are random.
TEST_F(TweensTest, ShakeStaysWithinItsStrengthAndEndsExactlyOnTheStart) {
    // The shortest shakes last 0.1 s, which is 6 frames at the usual step and 60 at this one, so
    // the peaks are less likely to fall between samples.
    engine().SetSimulatedStep(1.0f / 600.0f);
    const std::vector<ShakeCase> cases = {
        {"camera position on a breaker", false, 0.3f, 1.0f, 10, 90, true, Ease::OutQuad},
        {"gift tremble", false, 2.0f, 0.1f, 20, 90, false, Ease::InCubic},
        {"camera rotation on a hit", true, 0.1f, 0.5f, 2, 90, true, Ease::OutQuad},
        {"long linear fade", false, 2.0f, 1.0f, 30, 45, true, Ease::Linear},
        {"short linear fade", false, 0.3f, 2.0f, 10, 180, true, Ease::Linear},
        {"two points linear fade", false, 0.1f, 1.0f, 2, 0, true, Ease::Linear},
        {"rotation without fade", true, 1.0f, 20.0f, 10, 90, false, Ease::Linear},
    };
    for (const ShakeCase& c : cases) {
        for (int run = 0; run < 5; ++run) {  // directions are random: a few draws each
            SCOPED_TRACE(std::string(c.name) + " run " + std::to_string(run));
            GameObject* go = GameObject::Create("shaken");
            Transform& t = go->transform();
            t.SetLocalPosition({1, 2, 3});
            t.SetLocalEulerAngles({10, 20, 30});
            // Read back from the transform instead of repeating the literals, so any rounding in
            // the angle conversion is in both sides of the difference.
            const Vector3 startPos = t.localPosition();
            const Quaternion startRot = t.localRotation();
            const Vector3 startEuler = t.localEulerAngles();
            Tween shake = c.rotation ? Tweens::ShakeRotation(t, c.duration, c.strength, c.vibrato, c.randomness, false,
                                                             c.fadeOut)
                                     : Tweens::ShakePosition(t, c.duration, c.strength, c.vibrato, c.randomness,
                                                             false, c.fadeOut);
            shake.SetEase(c.ease);
            float largest = 0.0f;
            float largestLastQuarter = 0.0f;
            while (shake.IsActive()) {
                engine().Frame();
                Vector3 offset;
                if (c.rotation) {
                    Vector3 e = t.localEulerAngles() - startEuler;
                    // Wraps each angle difference into -180 to 180. A shake of -20 from 10 degrees
                    // may read as 350: the difference 340 becomes 520, then 160, then -20.
                    for (int k = 0; k < 3; ++k) e[k] = Mathf::Repeat360(e[k] + 180.0f) - 180.0f;
                    offset = e;
                } else {
                    offset = t.localPosition() - startPos;
                }
                float m = offset.Magnitude();
                largest = std::max(largest, m);
                // `IsActive` is tested first because the frame may have just ended the shake, and
                // then the elapsed time no longer means anything.
                if (shake.IsActive() && shake.Elapsed() >= 0.75f * c.duration)
                    largestLastQuarter = std::max(largestLastQuarter, m);
            }
            // Angles go through a quaternion and back, which loses far more precision than a
            // position offset does.
            float tolerance = c.rotation ? 1e-2f : 1e-5f;
            EXPECT_LE(largest, c.strength + tolerance);
            EXPECT_GE(largest, 0.25f * c.strength);  // it does shake
            if (c.fadeOut) {
                // With a linear fade a quarter of the strength is left after three quarters of the
                // time. Out-quad is further along by then, so the same bound holds for it.
                EXPECT_LE(largestLastQuarter, 0.25f * c.strength + tolerance);
            }
            if (c.rotation) {
                EXPECT_EQ(t.localRotation(), startRot);
            } else {
                EXPECT_EQ(t.localPosition(), startPos);
            }
            Object::DestroyImmediate(go);
        }
    }
}

// Projects the shake on its own line to get a signed swing, finds the swing's peaks, and compares
// their times and heights with and without fading.
TEST_F(TweensTest, ShakeKeepsReversingAndFadingStretchesTheLaterSegments) {
    // One frame is 1 ms, so peak times are known closely enough for the 2 ms and 2.5 ms margins
    // below.
    engine().SetSimulatedStep(1.0f / 1000.0f);
    for (bool fadeOut : {false, true}) {
        SCOPED_TRACE(fadeOut ? "fading out" : "steady");
        GameObject* go = GameObject::Create("shaken");
        // No randomness: every point is the exact reverse of the last, so the motion stays on one
        // line through the start, swinging from side to side.
        Tween shake =
            Tweens::ShakePosition(go->transform(), 1.0f, 1.0f, 10, 0, false, fadeOut).SetEase(Ease::Linear);
        Vector3 axis;
        std::vector<float> peakTimes;
        std::vector<float> peakSides;
        float before = 0.0f, last = 0.0f, lastTime = 0.0f;
        while (shake.IsActive()) {
            engine().Frame();
            Vector3 p = go->transform().localPosition();
            // The direction is random, so it is taken from the first offset that is long enough to
            // normalise reliably, and then kept for the rest of the shake.
            if (axis.SqrMagnitude() == 0.0f && p.Magnitude() > 0.01f) axis = p.Normalized();
            if (axis.SqrMagnitude() > 0.0f) {
                // For a unit axis the cross product's length is the distance from the line, so
                // this checks that the motion never leaves it.
                EXPECT_LT(Vector3::Cross(p, axis).Magnitude(), 1e-4f);
            }
            float side = Vector3::Dot(p, axis);
            // The previous sample is a peak when it is larger than both its neighbours in size:
            // 0.98, 1.0, 0.98 records 1.0. Absolute values make this work on both sides.
            if (std::fabs(last) > std::fabs(before) && std::fabs(side) < std::fabs(last)) {
                peakTimes.push_back(lastTime);
                peakSides.push_back(last);
            }
            before = last;
            last = side;
            // Updated after the peak check, so that `lastTime` and `last` describe the same frame
            // when a peak is recorded.
            lastTime = shake.Elapsed();
        }
        // Ten points: nine swings to alternating sides, then back to the start.
        ASSERT_EQ(peakTimes.size(), 9u);
        // Compares two booleans, so neighbouring peaks have to lie on opposite sides.
        for (size_t i = 1; i < peakSides.size(); ++i) EXPECT_NE(peakSides[i] > 0, peakSides[i - 1] > 0);
        // Starts at 2 because comparing two intervals takes three peaks.
        for (size_t i = 2; i < peakTimes.size(); ++i) {
            float earlier = peakTimes[i - 1] - peakTimes[i - 2];
            float later = peakTimes[i] - peakTimes[i - 1];
            if (fadeOut) {
                // Each interval must grow by more than two frames, so sampling error alone cannot
                // pass for stretching.
                EXPECT_GT(later, earlier + 0.002f);
                EXPECT_LT(std::fabs(peakSides[i]), std::fabs(peakSides[i - 1]));
            } else {
                EXPECT_NEAR(later, earlier, 0.0025f);
                EXPECT_NEAR(std::fabs(peakSides[i]), 1.0f, 0.01f);
            }
        }
        Object::DestroyImmediate(go);
    }
}

// Draws once from seed 7, seeds again, runs a whole shake and draws once more. Had the shake used
// the same generator, the second draw would come from further along the sequence.
TEST_F(TweensTest, ShakesDrawFromTheEffectsGeneratorNotTheGamesOne) {
    GameObject* go = GameObject::Create("cam");
    Random::InitState(7);
    float expected = Random::value();
    Random::InitState(7);
    Tweens::ShakePosition(go->transform(), 0.3f, 1.0f);
    engine().RunFor(0.5f);
    EXPECT_EQ(Random::value(), expected);
}
