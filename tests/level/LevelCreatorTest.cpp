#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "level/LevelCreator.h"
#include "platform/scene/GameObject.h"
#include "support/EngineFixture.h"

using namespace platform;

namespace {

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
    if (connect) Child(p, "connect", {0, 0, 4});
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
    for (const std::string& m : middle) Piece(seed, m, m != "seed_board" || boardEnemies)->SetActive(false);
    Piece(seedRoot, "endNode", false, false)->SetActive(false);
    GameObject* enemy = Child(seedRoot, "enemy");
    Child(enemy, "enemy1")->SetActive(false);
    Child(enemy, "enemy2")->SetActive(false);
    return seedRoot;
}

struct CourseSnapshot {
    std::vector<std::string> names;
    std::vector<Vector3> positions;
    std::vector<float> yaws;
    bool operator==(const CourseSnapshot&) const = default;
};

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
    lc.CreateLevel(12, rootB->transform(), seed->transform());
    EXPECT_EQ(Snapshot(lc), a);
}

TEST_F(LevelCreatorTest, PieceCountAndPathPointsFollowTheLevel) {
    struct Case { int level; size_t middle; };
    for (Case c : {Case{1, 3}, Case{4, 3}, Case{5, 4}, Case{14, 5}, Case{15, 6}, Case{20, 6}, Case{57, 6}}) {
        GameObject* seed = MakeSeed();
        GameObject* root = GameObject::Create("root");
        auto points = LevelCreator::Instance().CreateLevel(c.level, root->transform(), seed->transform());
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
        if (yaw > 180) yaw -= 360;
        EXPECT_LE(std::fabs(yaw), 10.0f + 1e-3f);
    }
}

TEST_F(LevelCreatorTest, BoardWithoutEnemyPointsGetsNoEnemy) {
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
    EXPECT_EQ(root->transform().childCount(), 2);
}
