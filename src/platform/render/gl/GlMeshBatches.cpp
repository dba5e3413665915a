/*
 * Turns a frame's draw items into as few instanced draws as it can. Collect culls the items,
 * groups opaque ones by mesh range and state, bakes small one-off meshes together, sorts
 * transparent ones by depth, and writes the instances into one shared buffer; it also gathers the
 * blobs for the shadows. DrawOpaque and DrawTransparent then replay two adjoining ranges of the
 * same batch list, so Collect has to run before them. GPU copies of meshes are cached by address
 * and released by Evict, which must not run between Collect and the draws because the batches
 * point at the cached entries.
 */
#include "platform/render/gl/GlMeshBatches.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "platform/log/Debug.h"
#include "platform/render/gl/GlPrograms.h"
#include "platform/render/gl/GlTextures.h"
#include "platform/render/gl/GlVertexAttributes.h"

namespace platform {

namespace {

using A = GlVertexAttributes;

/// The six planes of the view volume (a, b, c, d with the inside where ax + by + cz + d >= 0),
/// normalised so sphere tests measure world distances.
struct Frustum {
    float planes[6][4];

    // A point is inside when -w <= x, y, z <= w in clip space, so each plane is the matrix's w row
    // plus or minus one other row. For i = 3 the row is 1 and the sign is -1, which gives w - y >=
    // 0, the top plane.
    explicit Frustum(const Matrix4x4& vp) {
        for (int i = 0; i < 6; ++i) {
            int row = i / 2;
            float sign = (i % 2 == 0) ? 1.0f : -1.0f;
            float len = 0.0f;
            for (int c = 0; c < 4; ++c) planes[i][c] = vp.At(3, c) + sign * vp.At(row, c);
            len = std::sqrt(planes[i][0] * planes[i][0] + planes[i][1] * planes[i][1] + planes[i][2] * planes[i][2]);
            // A plane without a direction cannot be normalised; skipping it avoids dividing by
            // zero.
            if (len > 0.0f)
                for (float& v : planes[i]) v /= len;
        }
    }
    // Rejects a sphere only if it lies wholly behind one plane: with radius 2, a distance of -3 is
    // culled and -1.5 is kept. Near the corners of the volume a sphere may pass although it is
    // outside, which costs a draw but loses nothing visible.
    bool SphereVisible(const Vector3& c, float radius) const {
        for (const auto& p : planes)
            if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -radius) return false;
        return true;
    }
};

}  // namespace

// Mixes the fields that must agree for instances to share a draw. Colour, emission and gloss are
// left out because they travel with each instance.
size_t GlMeshBatches::KeyHash::operator()(const Key& k) const {
    size_t h = std::hash<const void*>()(k.mesh);
    h ^= (static_cast<size_t>(k.indexStart) * 0x9E3779B97F4A7C15ull) + (h << 6) + (h >> 2);
    h ^= (static_cast<size_t>(k.texture) * 0xC2B2AE3D27D4EB4Full) + (h << 6) + (h >> 2);
    return h ^ (static_cast<size_t>(k.lit) << 1) ^ (static_cast<size_t>(k.mirrored) << 2) ^ k.indexCount;
}

// The merged mesh lives outside meshes_, so Evict does not touch it. Its buffers are created once
// and refilled by MergeSmallMeshes.
GlMeshBatches::GlMeshBatches() {
    glGenBuffers(1, &instanceVbo_);
    glGenVertexArrays(1, &merged_.vao);
    glGenBuffers(1, &merged_.vbo);
    glGenBuffers(1, &merged_.ibo);
    SetUpVertexArray(merged_);
    merged_.valid = true;
}

void GlMeshBatches::SetUpVertexArray(GpuMesh& g) {
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    A::Point(A::kPosition, 3, GL_FLOAT, sizeof(MeshVertex), 0);
    A::Point(A::kNormal, 3, GL_FLOAT, sizeof(MeshVertex), offsetof(MeshVertex, normal));
    A::Point(A::kUv, 2, GL_FLOAT, sizeof(MeshVertex), offsetof(MeshVertex, uv));
    // The per-instance attributes point into the instance buffer at each draw.
    for (GLuint a = A::kModel0; a <= A::kEmission; ++a) {
        glEnableVertexAttribArray(a);
        // A divisor of 1 advances the attribute once per instance instead of once per vertex.
        glVertexAttribDivisor(a, 1);
    }
    // The element buffer has to be bound while the vertex array still is, as the array records it.
    // Upload relies on this to reach the index buffer.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBindVertexArray(0);
}

// Entries that were never uploaded still hold zero names, which the delete calls ignore.
GlMeshBatches::~GlMeshBatches() {
    for (auto& [ptr, m] : meshes_) {
        glDeleteVertexArrays(1, &m->vao);
        glDeleteBuffers(1, &m->vbo);
        glDeleteBuffers(1, &m->ibo);
    }
    glDeleteBuffers(1, &instanceVbo_);
    glDeleteVertexArrays(1, &merged_.vao);
    glDeleteBuffers(1, &merged_.vbo);
    glDeleteBuffers(1, &merged_.ibo);
}

// Returns the cache entry for a mesh, or null if the mesh cannot be drawn. It checks and records
// the mesh but sends nothing to the GPU; Upload does that later, since a mesh that gets merged may
// not need buffers of its own.
GlMeshBatches::GpuMesh* GlMeshBatches::MeshFor(const std::shared_ptr<const Mesh>& mesh, uint64_t frame) {
    auto& slot = meshes_[mesh.get()];
    if (!slot) slot = std::make_unique<GpuMesh>();
    GpuMesh& g = *slot;
    // Stamped before the early return so that unusable meshes stay cached too. They are then not
    // checked and logged again in each frame.
    g.lastUsed = frame;
    // A dead owner means the address now belongs to a different mesh.
    bool stale = g.owner.expired() || g.version != mesh->version;
    if (!stale) return g.valid ? &g : nullptr;

    g.owner = mesh;
    g.version = mesh->version;
    g.uploaded = false;
    g.subMeshes = mesh->subMeshes;
    const size_t indexCount = mesh->indices.size();
    // A mesh without sub-meshes is treated as one range over its indices.
    if (g.subMeshes.empty()) g.subMeshes.push_back({0, static_cast<uint32_t>(indexCount)});
    for (Mesh::SubMesh& s : g.subMeshes) {
        // Ranges are cut to the index list. With 30 indices, a range of 12 from 24 shrinks to 6,
        // and one starting at 40 becomes empty at 30, which Collect skips.
        s.indexStart = std::min<uint32_t>(s.indexStart, static_cast<uint32_t>(indexCount));
        s.indexCount = std::min<uint32_t>(s.indexCount, static_cast<uint32_t>(indexCount - s.indexStart));
    }
    const size_t vertexCount = mesh->vertices.size();
    g.valid = vertexCount > 0 && indexCount > 0;
    // An index past the vertices would make the GPU and MergeSmallMeshes read outside the vertex
    // data, so one such index rules out the whole mesh.
    for (uint32_t i : mesh->indices) {
        if (i >= vertexCount) {
            if (g.valid) Debug::LogError("render: mesh index " + std::to_string(i) + " is past its " +
                                         std::to_string(vertexCount) + " vertices; the mesh is not drawn");
            g.valid = false;
            break;
        }
    }
    return g.valid ? &g : nullptr;
}

// Fills a mesh's buffers on first use or after MeshFor saw a change. The buffer names are kept
// across changes, so the vertex array needs setting up only once.
void GlMeshBatches::Upload(GpuMesh& g, const Mesh& mesh, GlRenderStats& stats) {
    if (g.uploaded) return;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        SetUpVertexArray(g);
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    // Binding the vertex array also brings in its element buffer, so the index upload needs no
    // bind of its own.
    glBindVertexArray(g.vao);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * 4), mesh.indices.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);
    g.uploaded = true;
    ++stats.meshUploads;
}

// Rebuilds the frame's batches, instances and blobs from the list. Opaque instances go into
// buckets first, because a bucket's size decides whether it is merged, and only then are they laid
// out one after another in instances_.
void GlMeshBatches::Collect(const RenderList& list, GlTextures& textures, uint64_t frame, GlRenderStats& stats) {
    // The inner vectors are emptied but kept, so bucketData_ may be longer than the number of
    // buckets in use; bucketKeys_ gives the real count.
    for (auto& data : bucketData_) data.clear();
    bucketKeys_.clear();
    bucketMeshes_.clear();
    transparent_.clear();
    blobs_.clear();
    instances_.clear();
    batches_.clear();

    const Matrix4x4 viewProj = list.camera.projection * list.camera.view;
    const Frustum frustum(viewProj);
    // Neighbouring items often share a mesh or a picture: the last answers of the two caches
    // are kept, as asking again in the same frame changes nothing.
    const Mesh* lastMesh = nullptr;
    GpuMesh* lastGpu = nullptr;
    const Picture* lastPicture = nullptr;
    GLuint lastTexture = 0;
    // Needed because an item without a picture compares equal to the initial null lastPicture, and
    // would otherwise get texture 0 without asking the cache.
    bool askedTexture = false;
    auto textureOf = [&](const Texture& picture) {
        if (!askedTexture || picture.get() != lastPicture) {
            lastTexture = textures.TextureFor(picture);
            lastPicture = picture.get();
            askedTexture = true;
        }
        return lastTexture;
    };
    for (const DrawItem& item : list.items) {
        if (!item.mesh) continue;
        const Bounds world = item.mesh->bounds.Transformed(item.model);
        // Shadows are gathered before culling, since an item outside the view can still have its
        // disc inside it.
        if (item.castShadow) {
            // The disc sits on the ground below the item, wider and fainter the higher the item floats.
            float bottom = world.center.y - world.extents.y;
            float ground = item.shadowY ? *item.shadowY : bottom - 0.02f;
            float radius = std::max(world.extents.x, world.extents.z) * 1.3f;
            float height = std::max(0.0f, bottom - ground);
            // Worked example: extents of 1 and 0.5 give radius 1.3. Floating 3 above the ground,
            // the fade is 1 - 3 / 12.4, about 0.76, so the disc has radius 1.69 and alpha about
            // 0.42. It is gone entirely at a height of 12.4.
            float fade = std::clamp(1.0f - height / (radius * 8.0f + 2.0f), 0.0f, 1.0f);
            if (radius > 0.0f && fade > 0.0f)
                blobs_.push_back({{world.center.x, ground + 0.01f, world.center.z}, radius * (1.0f + height * 0.1f), 0.55f * fade});
        }
        // The length of the half extents is the radius of the sphere around the world box.
        if (!frustum.SphereVisible(world.center, world.extents.Magnitude())) {
            ++stats.culled;
            continue;
        }
        GpuMesh* gpu = item.mesh.get() == lastMesh ? lastGpu : MeshFor(item.mesh, frame);
        lastMesh = item.mesh.get();
        lastGpu = gpu;
        // The null answer for an unusable mesh is remembered as well, so a run of its items is
        // passed over cheaply.
        if (!gpu) continue;
        const Matrix4x4& m = item.model;
        // The determinant of the upper 3x3 part is negative when the matrix mirrors: a scale of
        // (-1, 1, 1) gives -1. It goes into the key because the front face cannot change within a
        // draw.
        float det = m.At(0, 0) * (m.At(1, 1) * m.At(2, 2) - m.At(1, 2) * m.At(2, 1)) -
                    m.At(0, 1) * (m.At(1, 0) * m.At(2, 2) - m.At(1, 2) * m.At(2, 0)) +
                    m.At(0, 2) * (m.At(1, 0) * m.At(2, 1) - m.At(1, 1) * m.At(2, 0));
        for (size_t s = 0; s < gpu->subMeshes.size(); ++s) {
            const Mesh::SubMesh& sub = gpu->subMeshes[s];
            if (sub.indexCount == 0) continue;
            // The second sub-mesh takes the cut material; the others use the item's main one.
            const Material& mat = s == 1 ? item.cutMaterial : item.material;
            Key key{gpu, sub.indexStart, sub.indexCount, textureOf(mat.texture), mat.lit, det < 0.0f};
            InstanceData inst;
            std::memcpy(inst.model, m.m, sizeof(inst.model));
            inst.color[0] = mat.color.r, inst.color[1] = mat.color.g, inst.color[2] = mat.color.b, inst.color[3] = mat.color.a;
            inst.emission[0] = mat.emission.r, inst.emission[1] = mat.emission.g, inst.emission[2] = mat.emission.b;
            // Gloss rides in the unused fourth component of emission, limited to 0 to 1.
            inst.emission[3] = std::clamp(mat.gloss, 0.0f, 1.0f);
            if (mat.transparent) {
                const Matrix4x4& v = list.camera.view;
                // View-space z of the box centre, where larger means farther. Sub-meshes of one
                // item get equal depths and rely on the stable sort to keep their order.
                float depth = v.At(2, 0) * world.center.x + v.At(2, 1) * world.center.y + v.At(2, 2) * world.center.z + v.At(2, 3);
                transparent_.push_back({depth, key, item.mesh.get(), inst});
                continue;
            }
            // Entries stay from frame to frame (no allocation per bucket and frame); one
            // stamped with an earlier frame starts a new bucket.
            auto [it, added] = bucketIndex_.try_emplace(key);
            if (added || it->second.frame != frame) {
                // The size is read before the push, so it is the index the new bucket is about to
                // get. Keys, meshes and data are parallel and must grow together.
                it->second = {frame, bucketKeys_.size()};
                bucketKeys_.push_back(key);
                bucketMeshes_.push_back(item.mesh.get());
                if (bucketData_.size() < bucketKeys_.size()) bucketData_.emplace_back();
            }
            bucketData_[it->second.index].push_back(inst);
        }
    }

    // Runs before the uploads so that merged meshes can skip theirs.
    const std::vector<char>& merged = MergeSmallMeshes();
    for (size_t b = 0; b < bucketKeys_.size(); ++b) {
        if (merged[b]) continue;
        Upload(*bucketKeys_[b].mesh, *bucketMeshes_[b], stats);
        // The batch starts where the instances end so far, so it must be added before the insert.
        // Buckets of 3 and 2 start at 0 and 3.
        batches_.push_back({bucketKeys_[b], instances_.size(), bucketData_[b].size()});
        instances_.insert(instances_.end(), bucketData_[b].begin(), bucketData_[b].end());
    }
    for (Batch& batch : mergedBatches_) {
        batch.first = instances_.size();
        // The batch's position in mergedBatches_ also finds its instance, as the two lists are
        // filled in step.
        instances_.push_back(mergedInstances_[&batch - mergedBatches_.data()]);
        batches_.push_back(batch);
    }
    // Marks where the opaque batches end and the transparent ones begin; the two draw methods
    // split the list here.
    opaqueBatches_ = batches_.size();
    // Far to near; neighbours that share everything still share one draw.
    std::stable_sort(transparent_.begin(), transparent_.end(),
                     [](const Transparent& a, const Transparent& b) { return a.depth > b.depth; });
    for (const auto& t : transparent_) {
        Upload(*t.key.mesh, *t.mesh, stats);
        // The size check keeps the first transparent item from joining the last opaque batch. Only
        // direct neighbours join, so the order A, A, B, A yields three batches and the depth order
        // holds.
        if (batches_.size() > opaqueBatches_ && batches_.back().key == t.key)
            ++batches_.back().count;
        else
            batches_.push_back({t.key, instances_.size(), 1});
        instances_.push_back(t.data);
    }
    if (!instances_.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        GLsizeiptr bytes = static_cast<GLsizeiptr>(instances_.size() * sizeof(InstanceData));
        glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);  // orphan last frame's copy
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, instances_.data());
    }
}

// Bakes small meshes that occur once and share a look into one world-space mesh, so a look costs
// one draw instead of one per mesh. Returns a flag per bucket telling Collect which ones it must
// leave out.
const std::vector<char>& GlMeshBatches::MergeSmallMeshes() {
    // The scratch lists below keep their storage from frame to frame.
    mergedBuckets_.assign(bucketKeys_.size(), 0);
    mergedVertexCount_ = 0;
    mergedIndexCount_ = 0;
    mergedBatches_.clear();
    mergedInstances_.clear();
    // Looks of the candidates in the order first seen (a frame has a few looks), and each
    // candidate bucket's look.
    looks_.clear();
    lookOf_.assign(bucketKeys_.size(), kNoLook);
    for (size_t b = 0; b < bucketKeys_.size(); ++b) {
        // A bucket with several instances is already a single draw, and moving a large mesh on the
        // CPU would cost more than the draw it saves.
        if (bucketData_[b].size() != 1 || bucketMeshes_[b]->vertices.size() > kMergeVertexLimit) continue;
        const Key& k = bucketKeys_[b];
        const InstanceData& d = bucketData_[b].front();
        auto same = [&](const Look& l) {
            // Colour and emission must match bit for bit, because the merged draw has a single
            // instance to carry them.
            return l.key->texture == k.texture && l.key->lit == k.lit && l.key->mirrored == k.mirrored &&
                   std::memcmp(l.data->color, d.color, sizeof d.color) == 0 &&
                   std::memcmp(l.data->emission, d.emission, sizeof d.emission) == 0;
        };
        auto it = std::find_if(looks_.begin(), looks_.end(), same);
        // A look points into bucketKeys_ and bucketData_, so neither may grow or be reordered
        // during this pass.
        if (it == looks_.end()) it = looks_.insert(looks_.end(), Look{&k, &d, 0});
        ++it->buckets;
        lookOf_[b] = static_cast<size_t>(it - looks_.begin());
    }
    // Where each merged mesh's world-space vertices start, by mesh and model matrix: both
    // sub-meshes of a piece share them.
    placed_.clear();
    for (size_t l = 0; l < looks_.size(); ++l) {
        const Look& look = looks_[l];
        // A look with a single bucket saves no draw and stays an ordinary batch.
        if (look.buckets < 2) continue;
        const uint32_t indexStart = static_cast<uint32_t>(mergedIndexCount_);
        for (size_t b = 0; b < bucketKeys_.size(); ++b) {
            if (lookOf_[b] != l) continue;
            mergedBuckets_[b] = 1;
            const Mesh& mesh = *bucketMeshes_[b];
            const float* m = bucketData_[b].front().model;
            auto at = std::find_if(placed_.begin(), placed_.end(), [&](const Placed& p) {
                return p.mesh == &mesh && std::memcmp(p.model, m, 16 * sizeof(float)) == 0;
            });
            if (at == placed_.end()) {
                at = placed_.insert(placed_.end(), {&mesh, m, static_cast<uint32_t>(mergedVertexCount_)});
                // The matrix is stored by columns: three axes, then the translation at 12 to 14.
                const Vector3 c0{m[0], m[1], m[2]}, c1{m[4], m[5], m[6]}, c2{m[8], m[9], m[10]};
                // Normals go through the cofactor matrix as in the mesh shader, turned outward
                // again under mirroring.
                const float side = Vector3::Dot(c0, Vector3::Cross(c1, c2)) < 0.0f ? -1.0f : 1.0f;
                // The cofactors keep normals perpendicular under uneven scale. Scaling x by 2
                // turns the normal (1, 1, 0) into (1, 2, 0), which is still at right angles to the
                // stretched surface direction (2, -1, 0). The length is not kept at 1.
                const Vector3 n0 = Vector3::Cross(c1, c2) * side, n1 = Vector3::Cross(c2, c0) * side,
                              n2 = Vector3::Cross(c0, c1) * side;
                const Vector3 t{m[12], m[13], m[14]};
                // Written over last frame's (the vectors only ever grow, so the steady state
                // neither appends nor clears them first): moving the pieces is the bulk of this
                // pass, and a push_back per vertex doubled it.
                const size_t first = mergedVertexCount_;
                mergedVertexCount_ += mesh.vertices.size();
                if (mergedVertices_.size() < mergedVertexCount_) mergedVertices_.resize(mergedVertexCount_);
                MeshVertex* out = mergedVertices_.data() + first;
                for (const MeshVertex& v : mesh.vertices) {
                    const Vector3& p = v.position;
                    const Vector3& n = v.normal;
                    out->position = c0 * p.x + c1 * p.y + c2 * p.z + t;
                    out->normal = n0 * n.x + n1 * n.y + n2 * n.z;
                    out->uv = v.uv;
                    ++out;
                }
            }
            const Key& k = bucketKeys_[b];
            const size_t firstIndex = mergedIndexCount_;
            mergedIndexCount_ += k.indexCount;
            if (mergedIndices_.size() < mergedIndexCount_) mergedIndices_.resize(mergedIndexCount_);
            uint32_t* outIndex = mergedIndices_.data() + firstIndex;
            const uint32_t* in = mesh.indices.data() + k.indexStart;
            // Indices are shifted to where this mesh's vertices start: if they begin at 24, index
            // 5 becomes 29.
            for (uint32_t i = 0; i < k.indexCount; ++i) outIndex[i] = at->firstVertex + in[i];
        }
        const Key& k = *look.key;
        // One range covers the whole look. The mirrored flag stays although the matrix is baked
        // in, because the moved triangles still have reversed winding.
        Key key{&merged_, indexStart, static_cast<uint32_t>(mergedIndexCount_) - indexStart, k.texture, k.lit,
                k.mirrored};
        InstanceData inst = *look.data;
        const Matrix4x4 identity;
        // The vertices are already in world space, so the model matrix of the look's first bucket
        // must be replaced or it would apply twice.
        std::memcpy(inst.model, identity.m, sizeof inst.model);
        // The start of 0 is a placeholder; Collect sets it once the ordinary instances are in
        // place.
        mergedBatches_.push_back({key, 0, 1});
        mergedInstances_.push_back(inst);
    }
    if (mergedIndexCount_ > 0) {
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, merged_.vbo);
        // Sizes come from the counters, not from the vectors, which may still hold data from a
        // fuller frame past that point.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mergedVertexCount_ * sizeof(MeshVertex)),
                     mergedVertices_.data(), GL_STREAM_DRAW);
        glBindVertexArray(merged_.vao);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mergedIndexCount_ * 4),
                     mergedIndices_.data(), GL_STREAM_DRAW);
        glBindVertexArray(0);
    }
    return mergedBuckets_;
}

void GlMeshBatches::DrawOpaque(const RenderList& list, GlPrograms& programs, GLuint sampler, GlRenderStats& stats) {
    Draw(list, programs, sampler, 0, opaqueBatches_, false, stats);
}

void GlMeshBatches::DrawTransparent(const RenderList& list, GlPrograms& programs, GLuint sampler, GlRenderStats& stats) {
    Draw(list, programs, sampler, opaqueBatches_, batches_.size(), true, stats);
}

// Draws the batches from begin up to but not including end. State shared by the pass is set once,
// and inside the loop only what differs from the previous batch is changed.
void GlMeshBatches::Draw(const RenderList& list, GlPrograms& programs, GLuint sampler, size_t begin, size_t end,
                         bool transparent, GlRenderStats& stats) {
    if (begin >= end) return;
    const Matrix4x4 viewProj = list.camera.projection * list.camera.view;
    Vector3 toLight = Vector3::Normalize(-list.light.direction);
    // A light without a direction is taken to shine from straight above.
    if (toLight == Vector3::Zero()) toLight = Vector3::Up();
    const Color lightColor = list.light.color * list.light.intensity;

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    if (transparent) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Transparent surfaces are tested against depth but do not write it, so they do not hide
        // one another.
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
    programs.Use(GlProgramId::Mesh);
    programs.Set(GlUniform::ViewProj, viewProj);
    programs.Set(GlUniform::Texture, 0);
    programs.Set(GlUniform::Opaque, transparent ? 0.0f : 1.0f);
    programs.Set(GlUniform::ToLight, toLight);
    programs.Set(GlUniform::LightColor, lightColor);
    programs.Set(GlUniform::SkyAmbient, list.light.skyAmbient);
    programs.Set(GlUniform::GroundAmbient, list.light.groundAmbient);
    programs.Set(GlUniform::Camera, list.camera.position);
    programs.Set(GlUniform::FogColor, list.sky.horizon);
    // Fog is passed as its start and the inverse of its length: 20 to 70 becomes 20 and 0.02. An
    // empty or reversed range sends zeros, which avoids a division by zero.
    if (list.sky.fogEnd > list.sky.fogStart)
        programs.Set(GlUniform::Fog, list.sky.fogStart, 1.0f / (list.sky.fogEnd - list.sky.fogStart));
    else
        programs.Set(GlUniform::Fog, 0.0f, 0.0f);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, sampler);

    GLuint boundTexture = 0, boundVao = 0;
    // -1 matches neither 0 nor 1, so the first batch sets both states.
    int boundLit = -1, boundMirrored = -1;
    for (size_t b = begin; b < end; ++b) {
        const Batch& batch = batches_[b];
        const Key& k = batch.key;
        if (k.texture != boundTexture) glBindTexture(GL_TEXTURE_2D, boundTexture = k.texture);
        if (static_cast<int>(k.lit) != boundLit) programs.Set(GlUniform::Lit, boundLit = k.lit ? 1 : 0);
        // A mirroring matrix reverses the winding on screen.
        if (static_cast<int>(k.mirrored) != boundMirrored) glFrontFace((boundMirrored = k.mirrored) ? GL_CCW : GL_CW);
        if (k.mesh->vao != boundVao) glBindVertexArray(boundVao = k.mesh->vao);
        // The attributes keep pointing into the same buffer object from frame to frame (its
        // storage is replaced, its name stays), so a mesh whose instances start where they did
        // last time needs no new pointers: re-pointing costs the driver a revalidation.
        const size_t base = batch.first * sizeof(InstanceData);
        // Attribute pointers are stored per vertex array, so the offset is remembered per mesh.
        // The mesh's vertex array must already be bound when they are moved.
        if (k.mesh->instanceBase != base) {
            k.mesh->instanceBase = base;
            // The pointers take whichever array buffer is bound, so the instance buffer has to be
            // bound first. The matrix fills four attributes, one column of 16 bytes each.
            glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
            for (GLuint c = 0; c < 4; ++c)
                glVertexAttribPointer(A::kModel0 + c, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                                      reinterpret_cast<void*>(base + c * 16));
            glVertexAttribPointer(A::kColor, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                                  reinterpret_cast<void*>(base + offsetof(InstanceData, color)));
            glVertexAttribPointer(A::kEmission, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                                  reinterpret_cast<void*>(base + offsetof(InstanceData, emission)));
        }
        // The index start is passed in bytes, at 4 per index.
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(k.indexCount), GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(static_cast<size_t>(k.indexStart) * 4),
                                static_cast<GLsizei>(batch.count));
        ++stats.drawCalls;
        stats.instances += static_cast<int>(batch.count);
        stats.triangles += static_cast<int>(k.indexCount / 3 * batch.count);
    }
    // Restores the winding for passes that do not set it, in case the last batch was mirrored.
    glFrontFace(GL_CW);
    glBindVertexArray(0);
}

// Frees meshes whose owner is gone or that went unused for more than keepFrames frames. With 60, a
// mesh last used in frame 100 survives frame 160 and goes in 161. The subtraction is unsigned, so
// frame must not be lower than a stored lastUsed.
void GlMeshBatches::Evict(uint64_t frame, int keepFrames) {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        GpuMesh& g = *it->second;
        if (g.owner.expired() || frame - g.lastUsed > static_cast<uint64_t>(keepFrames)) {
            bucketIndex_.clear();  // no key outlives the mesh it names
            glDeleteVertexArrays(1, &g.vao);
            glDeleteBuffers(1, &g.vbo);
            glDeleteBuffers(1, &g.ibo);
            // erase returns the next entry, so the loop must not advance again here.
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace platform
