#pragma once

#include <GLES3/gl3.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/render/Mesh.h"
#include "platform/render/RenderList.h"
#include "platform/render/gl/GlRenderStats.h"

namespace platform {

class GlPrograms;
class GlTextures;

/// The meshes of a frame: a GPU copy of each mesh (uploaded once per object and version), and
/// the list's items sorted into instanced draws. Opaque items are grouped by (mesh, sub-mesh,
/// texture, lit, mirrored), one draw per group; transparent ones are drawn far to near, with
/// neighbours that share everything still sharing a draw. All instances of a frame go up in
/// one buffer.
///
/// Small meshes drawn once each (the pieces of cut fruit, every one with a mesh of its own) would
/// cost a draw per piece and sub-mesh; those that look alike (texture, colour, emission, gloss,
/// lit, mirrored) are moved to world space into one buffer filled each frame and drawn together,
/// one draw per look.
class GlMeshBatches {
public:
    /// A soft dark disc on the ground under an item that casts a shadow.
    struct Blob {
        Vector3 center;
        float radius = 0.0f;
        float alpha = 0.0f;
    };

    /// Creates the instance buffer; the GL context must be current.
    GlMeshBatches();
    ~GlMeshBatches();
    GlMeshBatches(const GlMeshBatches&) = delete;
    GlMeshBatches& operator=(const GlMeshBatches&) = delete;

    /// Culls the list's items against the view, uploads new or changed meshes, sorts the rest into
    /// batches and uploads the frame's instances. Items that cast a shadow leave a blob, seen or not.
    void Collect(const RenderList& list, GlTextures& textures, uint64_t frame, GlRenderStats& stats);
    /// Draws the opaque batches: depth tested and written, back faces culled.
    void DrawOpaque(const RenderList& list, GlPrograms& programs, GLuint sampler, GlRenderStats& stats);
    /// Draws the transparent batches back to front: blended, no depth writes.
    void DrawTransparent(const RenderList& list, GlPrograms& programs, GLuint sampler, GlRenderStats& stats);
    /// The shadows of the last Collect.
    const std::vector<Blob>& Blobs() const { return blobs_; }
    /// Drops meshes whose owner is gone or that were not drawn in the last `keepFrames` frames.
    void Evict(uint64_t frame, int keepFrames);
    size_t Cached() const { return meshes_.size(); }

private:
    struct GpuMesh {
        std::weak_ptr<const Mesh> owner;
        uint64_t version = 0;
        GLuint vao = 0, vbo = 0, ibo = 0;
        std::vector<Mesh::SubMesh> subMeshes;
        bool valid = false;
        /// The buffers hold this version: a mesh only ever drawn merged never needs them.
        bool uploaded = false;
        uint64_t lastUsed = 0;
        /// Byte offset into the instance buffer the vertex array's per-instance attributes point
        /// at now; a draw from the same offset leaves them alone.
        size_t instanceBase = kNoInstanceBase;
    };
    static constexpr size_t kNoInstanceBase = ~size_t{0};
    /// One record per drawn instance; the layout is the mesh shader's per-instance attributes.
    struct InstanceData {
        float model[16];
        float color[4];
        float emission[4];  // rgb emission, a gloss
    };
    static_assert(sizeof(InstanceData) == 96, "instance layout is shared with the shader");
    struct Key {
        GpuMesh* mesh = nullptr;
        uint32_t indexStart = 0, indexCount = 0;
        GLuint texture = 0;
        bool lit = true;
        bool mirrored = false;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    struct Batch {
        Key key;
        size_t first = 0, count = 0;
    };
    struct Transparent {
        float depth;
        Key key;
        const Mesh* mesh;
        InstanceData data;
    };

    /// Meshes with more vertices than this are not merged (moving them costs more than a draw).
    static constexpr size_t kMergeVertexLimit = 2048;

    /// The cache entry of a mesh, checked again when new or changed; null when it cannot be
    /// drawn. Its buffers go up later, by Upload, once the mesh is drawn from them.
    GpuMesh* MeshFor(const std::shared_ptr<const Mesh>& mesh, uint64_t frame);
    /// Fills the entry's buffers from `mesh` unless they hold its version already.
    static void Upload(GpuMesh& g, const Mesh& mesh, GlRenderStats& stats);
    /// A vertex array over `vbo` and `ibo` in the mesh layout, per-instance attributes on.
    static void SetUpVertexArray(GpuMesh& g);
    /// Merges the opaque buckets of small meshes drawn once into per-look draws of merged_;
    /// true for each bucket that was merged.
    const std::vector<char>& MergeSmallMeshes();
    void Draw(const RenderList& list, GlPrograms& programs, GLuint sampler, size_t begin, size_t end, bool transparent,
              GlRenderStats& stats);

    std::unordered_map<const Mesh*, std::unique_ptr<GpuMesh>> meshes_;
    GLuint instanceVbo_ = 0;
    /// A bucket's place in bucketKeys_, valid in the frame it was stamped with.
    struct BucketSlot {
        uint64_t frame = 0;
        size_t index = 0;
    };
    std::unordered_map<Key, BucketSlot, KeyHash> bucketIndex_;
    std::vector<Key> bucketKeys_;
    std::vector<const Mesh*> bucketMeshes_;
    std::vector<std::vector<InstanceData>> bucketData_;
    std::vector<Transparent> transparent_;
    std::vector<InstanceData> instances_;
    std::vector<Batch> batches_;
    size_t opaqueBatches_ = 0;
    std::vector<Blob> blobs_;
    // The frame's merged small meshes, in world space.
    GpuMesh merged_;
    // Only the first mergedVertexCount_ / mergedIndexCount_ entries belong to this frame.
    std::vector<MeshVertex> mergedVertices_;
    std::vector<uint32_t> mergedIndices_;
    size_t mergedVertexCount_ = 0, mergedIndexCount_ = 0;
    std::vector<Batch> mergedBatches_;
    // MergeSmallMeshes' scratch: the looks of the candidates (with how many buckets share each),
    // each bucket's look, the merged vertices placed so far, and which buckets were merged.
    struct Look {
        const Key* key;
        const InstanceData* data;
        size_t buckets;
    };
    struct Placed {
        const Mesh* mesh;
        const float* model;
        uint32_t firstVertex;
    };
    static constexpr size_t kNoLook = ~size_t{0};
    std::vector<Look> looks_;
    std::vector<size_t> lookOf_;
    std::vector<Placed> placed_;
    std::vector<char> mergedBuckets_;
    std::vector<InstanceData> mergedInstances_;
};

}  // namespace platform
