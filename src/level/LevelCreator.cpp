/*
 * Builds a course as a chain: a start piece, random seed pieces, then an end piece, each placed
 * from the "connect" point of the one before. CreateLevel seeds the shared random stream from the
 * level, so its draws come in a fixed order: piece, stretch, yaw, gap, enemies. TemplatesOf
 * replays that order with its own generator to foretell which templates are needed, and
 * CopyAheadFor has them copied in advance. A change to the draws or the piece names must be made
 * in both paths.
 */
#include "level/LevelCreator.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/random/Random.h"
#include "platform/scene/MissingReferenceError.h"

using platform::GameObject;
using platform::MissingReferenceError;
using platform::Quaternion;
using platform::Random;
using platform::Ref;
using platform::Transform;
using platform::Vector3;

namespace {

// A start or end piece may lack a path point: the entry stays empty and the traversal fails there.
Ref<Transform> Optional(Transform& piece, const char* name) { return Ref<Transform>(LevelCreator::FindAllChild(piece, name)); }

// Throws instead of returning null, so callers can use the result unchecked; the path may go
// through several levels, as in "enemy/enemy1".
Transform& DirectChild(Transform& group, const char* path) {
    Transform* t = group.Find(path);
    if (!t) throw MissingReferenceError("level seed '" + group.name() + "' has no child \"" + path + "\"");
    return *t;
}

// A copy of a template switched on and hung under the course root with its orientation and scale.
GameObject* PlaceCopy(GameObject& copy, Transform& root, const Vector3& localPosition) {
    copy.SetActive(true);
    copy.transform().SetParent(&root, true);
    copy.transform().SetLocalPosition(localPosition);
    return &copy;
}

}  // namespace

Transform& LevelCreator::Required(Transform& piece, const char* childName) {
    Transform* t = FindAllChild(piece, childName);
    if (!t) throw MissingReferenceError("course piece '" + piece.name() + "' has no \"" + childName + "\"");
    return *t;
}

std::vector<Ref<Transform>> LevelCreator::CreateLevel(int32_t level, Transform& rootTransform, Transform& group) {
    // Levels below 5 get 3 pieces, level 5 gets 4, and level 15 reaches the cap of 6, which holds
    // from 20 on.
    maxNode = level < 20 ? level / 5 + 3 : 6;
    Random::InitState(level * 100);
    // SpawnEnemy reads both of these, so they must be set before any piece gets its enemies.
    grp = &group;
    root = &rootTransform;
    built.clear();
    std::vector<Ref<Transform>> points;

    Transform& startTemplate = DirectChild(group, "startNode");
    GameObject* start = PlaceCopy(*platform::Instantiate(startTemplate.gameObject()), rootTransform, Vector3::Zero());
    built.push_back({Built::Kind::Piece, startTemplate.name(), &start->transform()});
    // A world position that PlaceCopy then uses as a local one; the two agree while the root sits
    // at the origin without rotation or scale.
    Vector3 attach = Required(start->transform(), "connect").position() + start->transform().forward() * 8.0f;
    // Each piece adds two points, start then end, also when one is empty, so the pairs keep their
    // places: 3 seed pieces give 10 entries.
    points.push_back(Optional(start->transform(), "path_start"));
    points.push_back(Optional(start->transform(), "path_end"));

    Transform& seed = DirectChild(group, "seed");
    for (int32_t n = 0; n < maxNode; ++n) {
        GameObject* piece = PlaceCopy(*GetANodeFromGroup(seed, level), rootTransform, attach);
        Transform& t = piece->transform();
        built.push_back({Built::Kind::Piece, piece->name(), &t});
        // Stretch and yaw come before "connect" and the path points are read, since both move
        // those children.
        SetProperty(t);
        t.SetLocalRotation(Quaternion::Euler(0.0f, Random::Range(-10.0f, 10.0f), 0.0f));
        attach = Required(t, "connect").position() + t.forward() * Random::Range(5.0f, 8.0f);
        points.push_back(&Required(t, "path_start"));
        points.push_back(&Required(t, "path_end"));
        // Comes last because the enemies are placed from the piece's final pose.
        BornEnemy(t);
    }

    Transform& endTemplate = DirectChild(group, "endNode");
    GameObject* end = PlaceCopy(*platform::Instantiate(endTemplate.gameObject()), rootTransform, attach);
    built.push_back({Built::Kind::Piece, endTemplate.name(), &end->transform()});
    points.push_back(Optional(end->transform(), "path_start"));
    points.push_back(Optional(end->transform(), "path_end"));
    return points;
}

std::vector<GameObject*> LevelCreator::TemplatesOf(int32_t level, Transform& group) {
    // The draws of CreateLevel in its order, without building anything.
    platform::RandomGenerator draws(level * 100);
    std::vector<GameObject*> templates{&DirectChild(group, "startNode").gameObject()};
    auto enemy = [&](const char* path) { templates.push_back(&DirectChild(group, path).gameObject()); };
    Transform& seed = DirectChild(group, "seed");
    const int32_t pieces = level < 20 ? level / 5 + 3 : 6;
    // Must give the same limit as GetANodeFromGroup, or the same draw would pick another piece.
    const int32_t available = seed.childCount() < level ? seed.childCount() : level;
    for (int32_t n = 0; n < pieces && available > 0; ++n) {
        Transform& piece = *seed.GetChild(draws.Range(0, available));
        templates.push_back(&piece.gameObject());
        const std::string& name = piece.name();
        const bool stretched = name == "seed_cube" || name == "seed_updown";
        if (stretched) {
            // The results here are dropped; the draws are made to keep the stream in step with
            // SetProperty.
            draws.Range(0.8f, 1.2f);
            draws.Range(1.0f, name == "seed_cube" ? 6.0f : 5.0f);
        }
        draws.Range(-10.0f, 10.0f);
        draws.Range(5.0f, 8.0f);
        // EnemyPosType1 returns before its first draw when the points are missing, so nothing may
        // be drawn here either.
        if (!FindAllChild(piece, "enemy_points")) continue;
        if (stretched) {
            const int k = static_cast<int>(std::ceil(draws.Range(0.0f, 2.0f)));
            // One draw for one enemy or for a pair, as in EnemyPosType1; its value is not needed
            // because positions do not matter here.
            if (k == 1 || k == 2) draws.Range(0.0f, 1.0f);
            if (k == 1 || k == 2) enemy("enemy/enemy1");
            if (k == 2) enemy("enemy/enemy1");
        } else if (name == "seed_wall_left" || name == "seed_wall_right") {
            enemy("enemy/enemy1");
        } else if (name == "seed_board") {
            enemy("enemy/enemy2");
        }
    }
    templates.push_back(&DirectChild(group, "endNode").gameObject());
    return templates;
}

void LevelCreator::CopyAheadFor(int32_t level, Transform& group) {
    std::vector<GameObject*> templates;
    try {
        templates = TemplatesOf(level, group);
    } catch (const MissingReferenceError&) {
        // A seed the build cannot use: it fails on its own when it comes; nothing to copy ahead.
        return;
    }
    std::vector<std::pair<GameObject*, size_t>> counts;
    for (GameObject* tpl : templates) {
        // Adds up repeats, so a template met three times is asked for once with a count of 3.
        auto it = std::find_if(counts.begin(), counts.end(), [tpl](const auto& c) { return c.first == tpl; });
        if (it == counts.end()) {
            counts.push_back({tpl, 1});
        } else {
            ++it->second;
        }
    }
    for (const auto& [tpl, count] : counts) GameObject::CopyAhead(*tpl, count);
}

GameObject* LevelCreator::GetANodeFromGroup(Transform& group, int32_t level) {
    // Early levels use just the first pieces: level 2 with 5 children picks among the first two.
    // An empty group or a level of 0 or less leaves nothing to pick and throws.
    int32_t available = group.childCount() < level ? group.childCount() : level;
    if (available <= 0) throw MissingReferenceError("level seed group '" + group.name() + "' has no pieces");
    int32_t index = Random::Range(0, available);
    GameObject& tpl = group.GetChild(index)->gameObject();
    GameObject* copy = platform::Instantiate(tpl);
    // SetProperty and BornEnemy choose by exact name, so the copy must carry the template's.
    copy->SetName(tpl.name());
    return copy;
}

// Stretches height and length of two kinds of piece and leaves the width: factors 0.9 and 3 turn
// (1, 1, 1) into (1, 0.9, 3). Other pieces return before drawing, which TemplatesOf relies on.
void LevelCreator::SetProperty(Transform& node) {
    float limit = 0.0f;
    if (node.name() == "seed_cube") {
        limit = 6.0f;
    } else if (node.name() == "seed_updown") {
        limit = 5.0f;
    } else {
        return;
    }
    float f = Random::Range(0.8f, 1.2f);
    float g = Random::Range(1.0f, limit);
    Vector3 s = node.localScale();
    node.SetLocalScale({s.x, s.y * f, s.z * g});
}

// Picks the enemy layout by piece name; a name not listed here gets no enemies.
void LevelCreator::BornEnemy(Transform& t) {
    const std::string& n = t.name();
    if (n == "seed_cube" || n == "seed_updown") {
        EnemyPosType1(t);
    } else if (n == "seed_wall_left" || n == "seed_wall_right") {
        EnemyPosType3(t);
    } else if (n == "seed_board") {
        EnemyPosType2(t);
    }
}

void LevelCreator::SpawnEnemy(const char* path, const Vector3& worldPosition) {
    Transform& tpl = DirectChild(*grp, path);
    GameObject* enemy = platform::Instantiate(tpl.gameObject());
    enemy->transform().SetParent(root.get(), true);
    // Set after the parent, as a world position, so the root's own transform does not shift the
    // enemy; it is switched on once it is in place.
    enemy->transform().SetPosition(worldPosition);
    enemy->SetActive(true);
    built.push_back({Built::Kind::Enemy, tpl.name(), &enemy->transform()});
}

void LevelCreator::EnemyPosType1(Transform& t) {
    Transform* points = FindAllChild(t, "enemy_points");
    if (!points) return;
    float roll = Random::Range(0.0f, 2.0f);
    // Rounds up to a count: 0.4 gives one enemy and 1.3 gives two, while a roll of exactly 0 gives
    // none.
    int k = static_cast<int>(std::ceil(roll));
    Vector3 at = points->position();
    if (k == 1) {
        float s = Random::Range(-1.0f, 1.0f);
        // Pushes the enemy off the middle to 2 to 3 units on either side: 0.5 becomes 2.5 and -0.5
        // becomes -2.5.
        float offset = s >= 0.0f ? s + 2.0f : s - 2.0f;
        SpawnEnemy("enemy/enemy1", at + t.right() * offset);
    } else if (k == 2) {
        // One distance serves both, so the pair stands evenly about the point.
        float s = Random::Range(2.0f, 3.5f);
        SpawnEnemy("enemy/enemy1", at + t.right() * s);
        SpawnEnemy("enemy/enemy1", at - t.right() * s);
    }
}

void LevelCreator::EnemyPosType2(Transform& t) {
    // Draws nothing, so these enemies do not affect the random order; a piece without the point
    // stays empty. EnemyPosType3 works the same way.
    if (Transform* points = FindAllChild(t, "enemy_points")) SpawnEnemy("enemy/enemy2", points->position());
}

void LevelCreator::EnemyPosType3(Transform& t) {
    if (Transform* points = FindAllChild(t, "enemy_points")) SpawnEnemy("enemy/enemy1", points->position());
}

// Tests the node itself first, then searches depth first. The loop does not stop at a hit, so with
// matches under several children the last child's wins; below a matching node nothing more is
// searched.
Transform* LevelCreator::FindAllChild(Transform& node, const std::string& name) {
    if (node.name() == name) return &node;
    Transform* found = nullptr;
    for (Transform* child : node.children())
        if (Transform* m = FindAllChild(*child, name)) found = m;
    return found;
}

// Draws from the shared stream, so a call during a build would shift every later draw.
float LevelCreator::GetRandomFloat(float min, float max) { return Random::Range(min, max); }
