/*
 * Builds courses from small template trees put together in code, and from the game's own level
 * seed, then checks what LevelCreator placed. A test hands CreateLevel a level number, a root to
 * fill and a seed, then reads the returned path points and the built list, which the shared
 * LevelCreator keeps for its latest build. Expect works out the same course with its own random
 * generator, so positions, scales and the number of draws can be compared. The last two tests
 * cover work done before a build, naming its templates and copying them early, which must leave
 * the course unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/GameLoader.h"
#include "level/LevelCreator.h"
#include "platform/random/Random.h"
#include "platform/scene/GameObject.h"
#include "support/EngineFixture.h"

using namespace platform;

namespace {

// `local` is a position in the parent's space, so a nested child such as enemy_points turns and
// stretches with the piece above it. Left out, it puts the child on the parent's origin.
GameObject* Child(GameObject* parent, const std::string& name, Vector3 local = {}) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetParent(&parent->transform(), false);
    go->transform().SetLocalPosition(local);
    return go;
}

// A course piece with its path points, a connect point and optionally enemy points.
GameObject* Piece(GameObject* parent, const std::string& name, bool enemies, bool connect = true) {
    GameObject* p = Child(parent, name);
    Child(p, "path_start", {0, 0, 0})->SetTag("path_move");
    Child(p, "path_end", {0, 0, 4})->SetTag("path_jump");
    // The connect point is where the next piece attaches. The end piece needs none, and the
    // missing-connect test leaves it out of a middle piece on purpose.
    if (connect) Child(p, "connect", {0, 0, 4});
    // The enemy points sit below body, one level deeper than the path points, so a search of the
    // piece's direct children would not find them.
    if (enemies) Child(Child(p, "body"), "enemy_points", {0, 0.5f, 2});
    return p;
}

// A level seed built in code: start, five middle kinds, end, two enemy figures. The templates are
// switched off, as in the content.
GameObject* MakeSeed(std::vector<std::string> middle = {"seed_cube", "seed_updown", "seed_wall_left",
                                                        "seed_board", "seed_wall_right"},
                     bool boardEnemies = true) {
    GameObject* seedRoot = GameObject::Create("levelseed");
    Piece(seedRoot, "startNode", false)->SetActive(false);
    GameObject* seed = Child(seedRoot, "seed");
    // Sibling order matters, because a low level picks among the first kinds only: level 1 takes
    // the first name in `middle` every time. `boardEnemies` strips the enemy points from
    // seed_board alone; the other kinds keep theirs.
    for (const std::string& m : middle) Piece(seed, m, m != "seed_board" || boardEnemies)->SetActive(false);
    Piece(seedRoot, "endNode", false, false)->SetActive(false);
    GameObject* enemy = Child(seedRoot, "enemy");
    Child(enemy, "enemy1")->SetActive(false);
    Child(enemy, "enemy2")->SetActive(false);
    return seedRoot;
}

// Equality is member by member and exact, with no tolerance, so two snapshots match only if both
// builds made the same draws and did the same arithmetic.
struct CourseSnapshot {
    std::vector<std::string> names;
    std::vector<Vector3> positions;
    std::vector<float> yaws;
    bool operator==(const CourseSnapshot&) const = default;
};

// Copies names, positions and yaws out by value, so a snapshot stays usable after the next build
// refills the built list or the course's root is destroyed.
CourseSnapshot Snapshot(const LevelCreator& lc) {
    CourseSnapshot s;
    for (const auto& b : lc.built) {
        s.names.push_back(b.templateName);
        s.positions.push_back(b.transform->position());
        s.yaws.push_back(b.transform->eulerAngles().y);
    }
    return s;
}

using LevelCreatorTest = EngineFixture;

}  // namespace

TEST_F(LevelCreatorTest, SameLevelTwiceGivesTheSameCourse) {
    GameObject* seed = MakeSeed();
    GameObject* rootA = GameObject::Create("root");
    LevelCreator& lc = LevelCreator::Instance();
    lc.CreateLevel(12, rootA->transform(), seed->transform());
    CourseSnapshot a = Snapshot(lc);
    GameObject* rootB = GameObject::Create("root");
    // The seed object is shared by both builds, so this also fails if the first build altered its
    // templates or if the draws carried on from the first build instead of starting afresh.
    lc.CreateLevel(12, rootB->transform(), seed->transform());
    EXPECT_EQ(Snapshot(lc), a);
}

TEST_F(LevelCreatorTest, PieceCountAndPathPointsFollowTheLevel) {
    struct Case { int level; size_t middle; };
    // The middle count is level / 5 + 3 in whole numbers and stops at 6: level 4 gives 3, level 5
    // gives 4, level 14 gives 5, and 15, 20 and 57 all give 6.
    for (Case c : {Case{1, 3}, Case{4, 3}, Case{5, 4}, Case{14, 5}, Case{15, 6}, Case{20, 6}, Case{57, 6}}) {
        GameObject* seed = MakeSeed();
        GameObject* root = GameObject::Create("root");
        auto points = LevelCreator::Instance().CreateLevel(c.level, root->transform(), seed->transform());
        // Each piece brings two path points, and the start and end pieces add to the middle ones:
        // level 1 has 3 + 2 pieces and so 10 points.
        EXPECT_EQ(points.size(), 2 * (c.middle + 2)) << c.level;
        EXPECT_EQ(LevelCreator::Instance().maxNode, static_cast<int>(c.middle)) << c.level;
        // First point is the start piece's path_start, last the end piece's path_end.
        EXPECT_EQ(points.front()->name(), "path_start");
        EXPECT_EQ(points.front()->parent()->name(), "startNode(Clone)");
        EXPECT_EQ(points.back()->name(), "path_end");
        EXPECT_EQ(points.back()->parent()->name(), "endNode(Clone)");
    }
}

TEST_F(LevelCreatorTest, LevelOneUsesTheFirstSeedChildForEveryMiddlePiece) {
    GameObject* seed = MakeSeed();
    GameObject* root = GameObject::Create("root");
    LevelCreator::Instance().CreateLevel(1, root->transform(), seed->transform());
    int middle = 0;
    for (const auto& b : LevelCreator::Instance().built) {
        // The built list mixes pieces and enemy figures, and seed_cube can bring figures, so these
        // are skipped before the middle pieces are counted.
        if (b.kind != LevelCreator::Built::Kind::Piece) continue;
        if (b.templateName == "startNode" || b.templateName == "endNode") continue;
        EXPECT_EQ(b.templateName, "seed_cube");
        EXPECT_EQ(b.transform->name(), "seed_cube");  // copies keep the template's exact name
        ++middle;
    }
    EXPECT_EQ(middle, 3);
}

TEST_F(LevelCreatorTest, TurnsStayWithinTenDegreesAndCopiesAreSwitchedOn) {
    GameObject* seed = MakeSeed();
    GameObject* root = GameObject::Create("root");
    LevelCreator::Instance().CreateLevel(30, root->transform(), seed->transform());
    for (const auto& b : LevelCreator::Instance().built) {
        EXPECT_TRUE(b.transform->gameObject().activeInHierarchy());
        EXPECT_EQ(b.transform->parent(), &root->transform());
        float yaw = b.transform->eulerAngles().y;
        // Brings a left turn, reported as an angle just below 360, back to a negative one: 355
        // becomes -5 and passes the limit of 10.
        if (yaw > 180) yaw -= 360;
        EXPECT_LE(std::fabs(yaw), 10.0f + 1e-3f);
    }
}

TEST_F(LevelCreatorTest, BoardWithoutEnemyPointsGetsNoEnemy) {
    // With a single kind in the seed every pick must be seed_board, so all three middle pieces of
    // level 3 are boards without enemy points. That makes 5 pieces and 10 path points.
    GameObject* seed = MakeSeed({"seed_board"}, false);
    GameObject* root = GameObject::Create("root");
    auto points = LevelCreator::Instance().CreateLevel(3, root->transform(), seed->transform());
    EXPECT_EQ(points.size(), 10u);
    for (const auto& b : LevelCreator::Instance().built) EXPECT_EQ(b.kind, LevelCreator::Built::Kind::Piece);
}

TEST_F(LevelCreatorTest, WallAndBoardPiecesGetTheirEnemyFigure) {
    GameObject* seed = MakeSeed({"seed_wall_left", "seed_board"});
    GameObject* root = GameObject::Create("root");
    LevelCreator::Instance().CreateLevel(2, root->transform(), seed->transform());
    const auto& built = LevelCreator::Instance().built;
    // A figure is listed straight after the piece it belongs to, which is why the entry at i + 1
    // is checked. Writing the bound as i + 1 < size also keeps an empty list from wrapping the
    // unsigned size.
    for (size_t i = 0; i + 1 < built.size(); ++i) {
        if (built[i].templateName == "seed_wall_left") {
            EXPECT_EQ(built[i + 1].templateName, "enemy1");
        }
        if (built[i].templateName == "seed_board") {
            EXPECT_EQ(built[i + 1].templateName, "enemy2");
        }
    }
}

TEST_F(LevelCreatorTest, FindAllChildPrefersTheLastMatchingSubtree) {
    GameObject* root = GameObject::Create("n");
    GameObject* a = Child(root, "a");
    GameObject* b = Child(root, "b");
    GameObject* inA = Child(a, "x");
    GameObject* inB = Child(b, "x");
    Child(inB, "x");  // a subtree root wins over its own descendants
    // Both a and b hold an x; the one under b wins because b is the later sibling. The following
    // checks show that the searched node itself can match and that case counts.
    EXPECT_EQ(LevelCreator::FindAllChild(root->transform(), "x"), &inB->transform());
    EXPECT_EQ(LevelCreator::FindAllChild(a->transform(), "x"), &inA->transform());
    EXPECT_EQ(LevelCreator::FindAllChild(root->transform(), "n"), &root->transform());
    EXPECT_EQ(LevelCreator::FindAllChild(root->transform(), "X"), nullptr);
}

TEST_F(LevelCreatorTest, MissingConnectStopsTheBuildWithPiecesSoFarKept) {
    GameObject* seedRoot = GameObject::Create("levelseed");
    Piece(seedRoot, "startNode", false)->SetActive(false);
    GameObject* seed = Child(seedRoot, "seed");
    Piece(seed, "plain", false, false)->SetActive(false);
    Piece(seedRoot, "endNode", false, false)->SetActive(false);
    GameObject* root = GameObject::Create("root");
    EXPECT_THROW(LevelCreator::Instance().CreateLevel(1, root->transform(), seedRoot->transform()),
                 MissingReferenceError);
    // The two children are the start piece and the first middle piece. The middle piece is already
    // placed when its connect point is looked up, and the end piece is never reached.
    EXPECT_EQ(root->transform().childCount(), 2);
}

namespace {

// The course of a level worked out from the building rules alone: plain trigonometry for a turn
// about the vertical axis and a generator of its own seeded as the build seeds the game's, drawn
// in the order the rules give. The seed it describes is MakeGoldenSeed's.
struct ExpectedCourse {
    struct Placed {
        std::string name;
        Vector3 position;
        // Only the stretched kinds differ from 1 here. Enemy figures keep the scale of 1 even
        // beside a stretched piece.
        Vector3 scale{1, 1, 1};
    };
    std::vector<Vector3> points;
    std::vector<Placed> built;
    // Tallies of the branches taken. They are not compared with the build; the test sums them to
    // prove that its chosen levels reach each branch.
    int singleEnemies = 0, pairs = 0, roundedUpRolls = 0, cubes = 0, updowns = 0;
};

constexpr float kStartYaw = 30.0f;
const Vector3 kStartConnect{0, 0, 5};
const Vector3 kConnect{0.4f, 0.2f, 4};
const Vector3 kPathEnd{0, 0.3f, 4};
const Vector3 kEnemyPoints{0.3f, 0.5f, 2};
// The order must match the sibling order in MakeGoldenSeed, which loops over this list, because a
// drawn number is used as an index into it.
const std::vector<std::string> kGoldenKinds = {"seed_cube", "seed_updown", "seed_board", "seed_plain"};

// A turn of `deg` about the vertical axis, with +z forward and +x to the right.
Vector3 Turn(float deg, Vector3 v) {
    const double r = deg * 3.14159265358979 / 180.0;
    return {static_cast<float>(v.x * std::cos(r) + v.z * std::sin(r)), v.y,
            static_cast<float>(-v.x * std::sin(r) + v.z * std::cos(r))};
}

ExpectedCourse Expect(int level, RandomGenerator& draw) {
    ExpectedCourse e;
    // The seed is 100 times the level, so level 3 starts from 300. The caller keeps the generator
    // afterwards and compares its next draw with the game's.
    draw.InitState(level * 100);
    const int middle = level < 20 ? level / 5 + 3 : 6;

    e.built.push_back({"startNode", {0, 0, 0}});
    e.points.push_back({0, 0, 0});
    e.points.push_back(Turn(kStartYaw, kPathEnd));
    // The first middle piece starts 8 units past the start piece's connect point, along the
    // start's own heading: 5 + 8 = 13 units in the 30 degree direction. This gap is fixed and uses
    // no draw.
    Vector3 attach = Turn(kStartYaw, kStartConnect) + Turn(kStartYaw, {0, 0, 1}) * 8.0f;

    for (int n = 0; n < middle; ++n) {
        const int kinds = static_cast<int>(kGoldenKinds.size());
        // The upper bound is exclusive and is the smaller of level and kinds. Level 3 draws 0 to 2
        // and cannot reach seed_plain; level 9 draws 0 to 3.
        const std::string name = kGoldenKinds[static_cast<size_t>(draw.Range(0, level < kinds ? level : kinds))];
        float f = 1, g = 1;
        if (name == "seed_cube" || name == "seed_updown") {
            // Height is drawn before length, and both before the yaw. Kinds that do not stretch
            // skip these two draws altogether, so any change of order or an extra draw shifts
            // everything after it.
            f = draw.Range(0.8f, 1.2f);
            g = draw.Range(1.0f, name == "seed_cube" ? 6.0f : 5.0f);
            ++(name == "seed_cube" ? e.cubes : e.updowns);
        }
        const float yaw = draw.Range(-10.0f, 10.0f);
        // A copy is needed because `attach` moves on to the next piece below, while `world` must
        // go on placing this piece's points and enemies.
        const Vector3 at = attach;
        // Stretch comes first, in the piece's own axes, and the turn after it. With f = 1, g = 2
        // and no turn, the connect point (0.4, 0.2, 4) lands at (0.4, 0.2, 8) from the piece.
        auto world = [&](Vector3 local) { return at + Turn(yaw, {local.x, local.y * f, local.z * g}); };
        e.built.push_back({name, at, {1, f, g}});
        // The gap of 5 to 8 units is added outside `world`, so it follows the piece's heading but
        // is not lengthened by its stretch.
        attach = world(kConnect) + Turn(yaw, {0, 0, 1}) * draw.Range(5.0f, 8.0f);
        e.points.push_back(world({0, 0, 0}));
        e.points.push_back(world(kPathEnd));

        const Vector3 enemyAt = world(kEnemyPoints);
        const Vector3 right = Turn(yaw, {1, 0, 0});
        if (name == "seed_board") e.built.push_back({"enemy2", enemyAt});
        if (name != "seed_cube" && name != "seed_updown") continue;
        const float roll = draw.Range(0.0f, 2.0f);
        // The roll is rounded up to a number of figures: 0.3 gives one, 1.2 gives two, and only an
        // exact 0 gives none.
        const int k = roll == 0.0f ? 0 : roll <= 1.0f ? 1 : 2;
        // Counts the rolls where rounding up and rounding to nearest disagree, such as 0.3 or 1.4,
        // since only these can tell the two rules apart.
        if (k != static_cast<int>(std::lround(roll))) ++e.roundedUpRolls;
        if (k == 1) {
            const float s = draw.Range(-1.0f, 1.0f);
            // Pushes a single figure 2 units further out on the side it was drawn for, so it
            // stands 2 to 3 units off the middle: 0.4 becomes 2.4 and -0.4 becomes -2.4. A draw of
            // 0 goes right.
            e.built.push_back({"enemy1", enemyAt + right * (s >= 0 ? s + 2 : s - 2)});
            ++e.singleEnemies;
        } else if (k == 2) {
            const float s = draw.Range(2.0f, 3.5f);
            // One draw serves both figures, which stand at equal distances. The right one must be
            // listed first, as the built lists are compared entry by entry.
            e.built.push_back({"enemy1", enemyAt + right * s});
            e.built.push_back({"enemy1", enemyAt - right * s});
            ++e.pairs;
        }
    }
    // The end piece is neither turned nor stretched and takes no draw, so its path end is a plain
    // offset from the last attach point.
    e.built.push_back({"endNode", attach});
    e.points.push_back(attach);
    e.points.push_back(attach + kPathEnd);
    return e;
}

// Start piece turned 30 degrees; every middle piece has an off-axis connect point and enemy
// points below a child, so stretch and turn both move what the rules place.
GameObject* MakeGoldenSeed() {
    GameObject* seedRoot = GameObject::Create("levelseed");
    GameObject* start = Child(seedRoot, "startNode");
    start->transform().SetLocalRotation(Quaternion::Euler(0, kStartYaw, 0));
    Child(start, "path_start");
    Child(start, "path_end", kPathEnd);
    Child(start, "connect", kStartConnect);
    start->SetActive(false);
    GameObject* seed = Child(seedRoot, "seed");
    for (const std::string& kind : kGoldenKinds) {
        GameObject* p = Child(seed, kind);
        Child(p, "path_start");
        Child(p, "path_end", kPathEnd);
        Child(p, "connect", kConnect);
        Child(Child(p, "body"), "enemy_points", kEnemyPoints);
        p->SetActive(false);
    }
    GameObject* end = Child(seedRoot, "endNode");
    Child(end, "path_start");
    Child(end, "path_end", kPathEnd);
    end->SetActive(false);
    GameObject* enemy = Child(seedRoot, "enemy");
    Child(enemy, "enemy1")->SetActive(false);
    Child(enemy, "enemy2")->SetActive(false);
    return seedRoot;
}

::testing::AssertionResult Near(Vector3 got, Vector3 want) {
    // The tolerance is a distance of 0.002, which leaves room for float rounding that adds up from
    // piece to piece. It serves for scales as well as positions.
    if (Vector3::Distance(got, want) < 2e-3f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.x << ", " << got.y << ", " << got.z << "), want ("
                                         << want.x << ", " << want.y << ", " << want.z << ")";
}

}  // namespace

TEST_F(LevelCreatorTest, CoursesMatchTheirValuesWorkedOutFromTheRules) {
    int singles = 0, pairs = 0, roundedUp = 0, cubes = 0, updowns = 0;
    for (int level : {3, 9, 16, 24}) {
        SCOPED_TRACE("level " + std::to_string(level));
        GameObject* seed = MakeGoldenSeed();
        GameObject* root = GameObject::Create("root");
        auto points = LevelCreator::Instance().CreateLevel(level, root->transform(), seed->transform());
        RandomGenerator draw;
        const ExpectedCourse want = Expect(level, draw);

        // A fatal check, because the loop below uses one index for both lists.
        ASSERT_EQ(points.size(), want.points.size());
        for (size_t i = 0; i < points.size(); ++i) EXPECT_TRUE(Near(points[i]->position(), want.points[i])) << "point " << i;
        const auto& built = LevelCreator::Instance().built;
        ASSERT_EQ(built.size(), want.built.size());
        for (size_t i = 0; i < built.size(); ++i) {
            EXPECT_EQ(built[i].templateName, want.built[i].name) << "object " << i;
            EXPECT_TRUE(Near(built[i].transform->position(), want.built[i].position)) << "object " << i;
            EXPECT_TRUE(Near(built[i].transform->localScale(), want.built[i].scale)) << "object " << i;
        }
        // The game's generator goes on from there (the throwers' fruit picks come next).
        EXPECT_EQ(Random::Range(0, 1 << 30), draw.Range(0, 1 << 30));
        singles += want.singleEnemies;
        pairs += want.pairs;
        roundedUp += want.roundedUpRolls;
        cubes += want.cubes;
        updowns += want.updowns;
    }
    // The four courses between them take every branch the rules have.
    EXPECT_GT(singles, 0);
    EXPECT_GT(pairs, 0);
    EXPECT_GT(roundedUp, 0);
    EXPECT_GT(cubes, 0);
    EXPECT_GT(updowns, 0);
}

namespace {

std::vector<std::string> NamesOf(const std::vector<GameObject*>& templates) {
    std::vector<std::string> names;
    for (GameObject* t : templates) names.push_back(t->name());
    return names;
}

// Keeps build order and repeats, with enemy figures included, so a matching forecast must name one
// template per copy and not just the kinds used.
std::vector<std::string> BuiltNames() {
    std::vector<std::string> names;
    for (const auto& b : LevelCreator::Instance().built) names.push_back(b.templateName);
    return names;
}

}  // namespace

// The templates a build will copy are known ahead from the level alone, on the rule seed (every
// branch of the rules) and on the game's own seed, and finding them leaves the game's generator
// where it was.
TEST_F(LevelCreatorTest, TheTemplatesOfABuildAreKnownAheadWithoutTouchingTheGamesDraws) {
    GameObject* seeds[] = {MakeGoldenSeed(), GameLoader::Instance().LoadLevelSeed()};
    seeds[1]->SetActive(true);
    for (GameObject* seed : seeds) {
        for (int level : {1, 3, 5, 9, 14, 16, 19, 20, 24, 33}) {
            SCOPED_TRACE(seed->name() + " level " + std::to_string(level));
            // Any known state will do here: if finding the templates used or reseeded the game's
            // generator, the next number would differ from that of a fresh generator seeded with
            // 77. The draw made for this check cannot disturb the build, which seeds the generator
            // itself.
            Random::InitState(77);
            std::vector<std::string> ahead = NamesOf(LevelCreator::Instance().TemplatesOf(level, seed->transform()));
            RandomGenerator untouched(77);
            EXPECT_EQ(Random::Range(0, 1 << 30), untouched.Range(0, 1 << 30));
            GameObject* root = GameObject::Create("root");
            LevelCreator::Instance().CreateLevel(level, root->transform(), seed->transform());
            EXPECT_EQ(ahead, BuiltNames());
            Object::DestroyImmediate(root);
        }
    }
}

// A course built from copies made ahead is the course built from fresh copies: same pieces,
// poses, enemies, path points and the game's draws after it; the copies are all taken.
TEST_F(LevelCreatorTest, ACourseFromCopiesMadeAheadIsTheSameCourse) {
    GameObject* seed = GameLoader::Instance().LoadLevelSeed();
    seed->SetActive(true);
    LevelCreator& lc = LevelCreator::Instance();
    for (int level : {4, 16, 24}) {
        SCOPED_TRACE("level " + std::to_string(level));
        const size_t beforeFresh = engine().objectCount();
        GameObject* fresh = GameObject::Create("root");
        auto freshPoints = lc.CreateLevel(level, fresh->transform(), seed->transform());
        const CourseSnapshot want = Snapshot(lc);
        // Drawn straight after the build, so it records where the build left the generator. It has
        // to come before anything else that could draw.
        const int wantDraw = Random::Range(0, 1 << 30);
        std::vector<Vector3> wantPoints;
        for (const auto& p : freshPoints) wantPoints.push_back(p->position());
        const size_t freshObjects = engine().objectCount() - beforeFresh;
        // The fresh course goes away before objects are counted again; its poses and points were
        // already copied out as values.
        Object::DestroyImmediate(fresh);

        const size_t beforeAhead = engine().objectCount();
        const size_t templates = lc.TemplatesOf(level, seed->transform()).size();
        lc.CopyAheadFor(level, seed->transform());
        // Gives the early copying one frame for each template on the list, so it can be spread
        // over frames and still be finished before the build.
        for (size_t i = 0; i < templates; ++i) engine().Frame();
        // Without this check the test could pass with no early copies at all, since the build
        // would then simply make its own.
        EXPECT_GT(engine().objectCount(), beforeAhead) << "no copies were made ahead";
        GameObject* ahead = GameObject::Create("root");
        auto aheadPoints = lc.CreateLevel(level, ahead->transform(), seed->transform());
        EXPECT_EQ(Snapshot(lc), want);
        EXPECT_EQ(Random::Range(0, 1 << 30), wantDraw);
        ASSERT_EQ(aheadPoints.size(), wantPoints.size());
        for (size_t i = 0; i < wantPoints.size(); ++i) EXPECT_TRUE(Near(aheadPoints[i]->position(), wantPoints[i])) << i;
        // The build took every copy made ahead instead of making its own.
        EXPECT_EQ(engine().objectCount() - beforeAhead, freshObjects);
        Object::DestroyImmediate(ahead);
    }
}
