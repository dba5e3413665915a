#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"

/// Builds the course of one level: a chain of course pieces copied from the level seed, each
/// attached at the end of the one before with a small random turn, a random stretch for some
/// kinds, and enemies on some pieces. The build seeds the shared generator from the level
/// number, so the same level always gives the same course.
class LevelCreator : public Singleton<LevelCreator> {
public:
    /// What one build made, in build order (for the course dump and the bot).
    struct Built {
        enum class Kind { Piece, Enemy };
        Kind kind;
        std::string templateName;
        platform::Ref<platform::Transform> transform;
    };

    /// The level seed passed to the last build (source of the enemy templates).
    platform::Ref<platform::Transform> grp;
    /// The parent of everything the last build created.
    platform::Ref<platform::Transform> root;
    /// Number of middle pieces of the last build.
    int32_t maxNode = 3;
    /// Pieces and enemies of the last build, in the order they were made.
    std::vector<Built> built;

    /// Builds the course of `level` under `root` from the templates in `group` and returns its
    /// path points in travel order: each piece's "path_start" then its "path_end".
    std::vector<platform::Ref<platform::Transform>> CreateLevel(int32_t level, platform::Transform& root,
                                                                platform::Transform& group);
    /// The templates of `group` a build of `level` copies, in build order (pieces and enemies),
    /// found by the same draws from a generator of its own; the shared one is left alone.
    std::vector<platform::GameObject*> TemplatesOf(int32_t level, platform::Transform& group);
    /// Has the copies a build of `level` takes made ahead over the next frames (see
    /// GameObject::CopyAhead), so the level change only puts them in the scene.
    void CopyAheadFor(int32_t level, platform::Transform& group);
    /// A new copy of one template of `group` eligible at `level`, named exactly like the template.
    platform::GameObject* GetANodeFromGroup(platform::Transform& group, int32_t level);
    /// The random stretch of a middle piece ("seed_cube" and "seed_updown" only).
    void SetProperty(platform::Transform& node);
    /// Places the enemies of a middle piece by its kind.
    void BornEnemy(platform::Transform& t);
    void EnemyPosType1(platform::Transform& t);
    void EnemyPosType2(platform::Transform& t);
    void EnemyPosType3(platform::Transform& t);
    /// Deep search by exact name: the node itself first; otherwise the match in the last
    /// matching child subtree wins. Null when nothing matches.
    static platform::Transform* FindAllChild(platform::Transform& node, const std::string& name);
    /// A uniform draw in [min, max], both ends included.
    float GetRandomFloat(float min, float max);

private:
    platform::Transform& Required(platform::Transform& piece, const char* childName);
    void SpawnEnemy(const char* path, const platform::Vector3& worldPosition);
};
