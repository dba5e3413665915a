/*
 * Plays particle bursts in a scene and checks their counts, motion, blending and clock after set
 * stretches of engine time. Make() builds an object with a short-lived burst of 25, each test
 * adjusts the settings, and only then calls Play(), because the burst appears inside that call and
 * not on the next frame. Random values are checked as ranges, with run times chosen to fall
 * clearly before or after the lifetimes in use.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/random/Random.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/GameObject.h"
#include "support/EngineFixture.h"

using namespace platform;

namespace {

class ParticleSystemTest : public EngineFixture {
protected:
    // Each call creates a new object, so one test can hold several independent systems. The
    // lifetimes of 0.5 to 1.0 seconds are what the run times in the tests are measured against.
    ParticleSystem& Make(const Vector3& at = {}, const Quaternion& rot = Quaternion::Identity()) {
        GameObject* go = GameObject::Create("Splash");
        go->transform().SetPosition(at);
        go->transform().SetRotation(rot);
        ParticleSystem* ps = go->AddComponent<ParticleSystem>();
        ps->lifetimeMin = 0.5f;
        ps->lifetimeMax = 1.0f;
        ps->burstCount = 25;
        return *ps;
    }
};

}  // namespace

TEST_F(ParticleSystemTest, ABurstKeepsItsCountThroughItsLifeAndIsGoneAfterTheLongestLifetime) {
    ParticleSystem& ps = Make();
    EXPECT_FALSE(ps.isPlaying());
    ps.Play();
    EXPECT_EQ(ps.particleCount(), 25);
    EXPECT_TRUE(ps.isPlaying());
    engine().RunFor(0.45f);
    EXPECT_EQ(ps.particleCount(), 25) << "no particle dies before the shortest lifetime";
    // The run now stands at 0.75 seconds, between the shortest lifetime of 0.5 and the longest of
    // 1.0, so of 25 random lifetimes some should have ended and some not. The next 0.3 seconds
    // reach 1.05 and pass the longest.
    engine().RunFor(0.3f);
    EXPECT_GT(ps.particleCount(), 0);
    EXPECT_LT(ps.particleCount(), 25);
    engine().RunFor(0.3f);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.isPlaying());
}

TEST_F(ParticleSystemTest, PlayWhileEmittingDoesNothingAndAfterTheEmissionEndsBurstsAgain) {
    ParticleSystem& ps = Make();
    ps.duration = 0.2f;
    ps.Play();
    // This second call falls inside the emission time of 0.2 seconds, so the count stays at 25
    // instead of 50.
    ps.Play();
    EXPECT_EQ(ps.particleCount(), 25);
    // 0.25 seconds is past the duration but short of the 0.5 second minimum lifetime, so the first
    // 25 are still there when the next burst brings the total to 50.
    engine().RunFor(0.25f);
    EXPECT_FALSE(ps.isEmitting());
    EXPECT_TRUE(ps.isPlaying()) << "still playing while its particles live";
    ps.Play();
    EXPECT_EQ(ps.particleCount(), 50);
}

TEST_F(ParticleSystemTest, EmissionRateLoopingAndTheCap) {
    ParticleSystem& ps = Make();
    ps.burstCount = 0;
    ps.emissionRate = 30.0f;
    ps.duration = 1.0f;
    // Lifetimes longer than the whole run mean nothing dies, so the count equals everything
    // emitted so far.
    ps.lifetimeMin = ps.lifetimeMax = 5.0f;
    ps.Play();
    engine().RunFor(2.0f);
    EXPECT_NEAR(ps.particleCount(), 30, 1) << "30 a second for the one second the emission lasts";

    ParticleSystem& loop = Make();
    loop.looping = true;
    loop.duration = 0.5f;
    loop.burstCount = 10;
    loop.lifetimeMin = loop.lifetimeMax = 5.0f;
    loop.maxParticles = 35;
    loop.Play();
    // Bursts of 10 fall at 0, 0.5 and 1.0 seconds, and the extra 0.02 puts the end of the run just
    // past the third.
    engine().RunFor(1.02f);
    EXPECT_EQ(loop.particleCount(), 30) << "a burst at the start and at each of the two loops since";
    // Two more bursts, at 1.5 and 2.0 seconds, would make 50 without the cap of 35.
    engine().RunFor(1.0f);
    EXPECT_EQ(loop.particleCount(), 35) << "never more than maxParticles";
    loop.Stop();
    EXPECT_FALSE(loop.isPlaying());
    loop.Clear();
    EXPECT_EQ(loop.particleCount(), 0);
}

TEST_F(ParticleSystemTest, ParticlesLeaveInsideTheConeAroundTheObjectsUpAndFallWithGravity) {
    const Quaternion tilt = Quaternion::Euler(0, 0, 90);  // up turns to -X
    ParticleSystem& ps = Make({1, 2, 3}, tilt);
    ps.spreadAngle = 20.0f;
    ps.startSpeedMin = 2.0f;
    ps.startSpeedMax = 3.0f;
    ps.burstCount = 200;
    ps.Play();
    // The cone is measured around the rotated up axis, so a system that emitted along the world's
    // up would fail here.
    const Vector3 axis = tilt * Vector3::Up();
    // No frame has run since Play(), so these are still the launch positions and velocities.
    for (const auto& p : ps.particles()) {
        EXPECT_EQ(p.position, Vector3(1, 2, 3));
        EXPECT_LE(Vector3::Angle(p.velocity, axis), 20.0f + 1e-3f);
        EXPECT_GE(p.velocity.Magnitude(), 2.0f - 1e-4f);
        EXPECT_LE(p.velocity.Magnitude(), 3.0f + 1e-4f);
    }
    ParticleSystem& heavy = Make();
    heavy.gravityMultiplier = 1.0f;
    heavy.spreadAngle = 0.0f;
    heavy.startSpeedMin = heavy.startSpeedMax = 2.0f;
    heavy.Play();
    // 0.4 seconds is below the shortest lifetime, so the particles are still alive to be checked.
    // With no spread they leave straight up at 2, and gravity takes 9.81 * 0.4 = 3.924 off that,
    // leaving about -1.92.
    engine().RunFor(0.4f);
    for (const auto& p : heavy.particles()) EXPECT_NEAR(p.velocity.y, 2.0f - 9.81f * 0.4f, 0.05f);
}

TEST_F(ParticleSystemTest, SizeAndColourBlendOverEachParticlesLife) {
    ParticleSystem& ps = Make();
    // One fixed lifetime puts each particle at exactly half its life after 0.5 seconds: size 0.4
    // to 0 gives 0.2, and the red, blue and alpha channels all meet at 0.5.
    ps.lifetimeMin = ps.lifetimeMax = 1.0f;
    ps.startSize = 0.4f;
    ps.endSize = 0.0f;
    ps.startColor = Color(1, 0, 0, 1);
    ps.endColor = Color(0, 0, 1, 0);
    ps.Play();
    engine().RunFor(0.5f);
    std::vector<ParticleQuad> quads;
    ps.AppendQuads(quads);
    ASSERT_EQ(quads.size(), 25u);
    for (const ParticleQuad& q : quads) {
        EXPECT_NEAR(q.size, 0.2f, 0.01f);
        EXPECT_NEAR(q.color.r, 0.5f, 0.02f);
        EXPECT_NEAR(q.color.b, 0.5f, 0.02f);
        EXPECT_NEAR(q.color.a, 0.5f, 0.02f);
    }
}

TEST_F(ParticleSystemTest, EffectsNeverDrawFromTheGamesGenerator) {
    Random::InitState(7);
    // A separate generator with the same seed predicts the first value of the shared one. If the
    // burst or the steady emission took even one number from Random, the sequence would have moved
    // on and the last check would see a different value.
    const float expected = RandomGenerator(7).Value();
    ParticleSystem& ps = Make();
    ps.emissionRate = 50.0f;
    ps.Play();
    engine().RunFor(0.5f);
    EXPECT_FLOAT_EQ(Random::value(), expected);
}

TEST_F(ParticleSystemTest, CopiesStartEmptyAndDisablingClears) {
    ParticleSystem& ps = Make();
    ps.Play();
    // The source has 25 live particles at this moment, so an empty copy shows that settings are
    // cloned but running state is not.
    GameObject* copy = Instantiate(ps.gameObject());
    ParticleSystem* cps = copy->GetComponent<ParticleSystem>();
    EXPECT_EQ(cps->particleCount(), 0);
    EXPECT_FALSE(cps->isPlaying());
    EXPECT_EQ(cps->burstCount, 25) << "the settings come along";

    ps.gameObject().SetActive(false);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.isPlaying());
    // Set while the object is inactive, so the 25 particles below come from the activation itself,
    // with no call to Play().
    ps.playOnEnable = true;
    ps.gameObject().SetActive(true);
    EXPECT_EQ(ps.particleCount(), 25);
}

// A burst can start at the surface of what it bursts from, hold big and small particles, and
// keep its pace in slow motion when it runs in real time.
TEST_F(ParticleSystemTest, EmitRadiusSizeVariationAndRealTime) {
    ParticleSystem& ps = Make({1, 2, 3});
    // A spread of 180 degrees allows every direction, so the start points lie all over a sphere of
    // radius 0.5 around the object.
    ps.spreadAngle = 180.0f;
    ps.emitRadius = 0.5f;
    ps.sizeVariation = 0.5f;
    ps.startSize = ps.endSize = 0.2f;
    ps.burstCount = 200;
    ps.Play();
    std::vector<ParticleQuad> quads;
    ps.AppendQuads(quads);
    float smallest = 1.0f, largest = 0.0f;
    for (const ParticleQuad& q : quads) {
        EXPECT_NEAR(Vector3::Distance(q.position, {1, 2, 3}), 0.5f, 1e-4f);
        smallest = std::min(smallest, q.size);
        largest = std::max(largest, q.size);
    }
    // A variation of 0.5 lets the size 0.2 range from 0.1 to 0.3. The two checks after these
    // bounds rely on 200 draws coming close to both ends, so a range that is too narrow fails as
    // well.
    EXPECT_GE(smallest, 0.1f - 1e-5f);
    EXPECT_LE(largest, 0.3f + 1e-5f);
    EXPECT_LT(smallest, 0.13f);
    EXPECT_GT(largest, 0.27f);

    struct Case {
        bool unscaled;
        float expectedAge;
    };
    // At a time scale of 0.1, a run of 0.3 seconds ages a scaled particle by 0.03 and an unscaled
    // one by the full 0.3.
    for (const Case& c : {Case{false, 0.03f}, Case{true, 0.3f}}) {
        ParticleSystem& slow = Make();
        slow.lifetimeMin = slow.lifetimeMax = 5.0f;
        slow.unscaledTime = c.unscaled;
        Time::SetTimeScale(0.1f);
        slow.Play();
        engine().RunFor(0.3f);
        // The scale is global, and it is put back before the ASSERT because a failing ASSERT
        // leaves the test at once.
        Time::SetTimeScale(1.0f);
        ASSERT_FALSE(slow.particles().empty());
        EXPECT_NEAR(slow.particles().front().age, c.expectedAge, 0.02f) << (c.unscaled ? "real time" : "scaled");
    }
}
