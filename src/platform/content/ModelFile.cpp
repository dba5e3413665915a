/*
 * Turns the bytes of a .glb file into one engine Mesh. ParseGlb lets tinygltf parse the file, then
 * AddNode walks the node tree, multiplying transforms on the way down, and AddPrimitive appends
 * the transformed vertices and triangles of each primitive to the shared Mesh. FloatElement and
 * IndexElement check every read against the buffer and its view, so a damaged file ends in a
 * ContentError. All geometry is computed in glTF's space and converted to the engine's only when a
 * vertex or triangle is stored.
 */
#include "platform/content/ModelFile.h"

#include <cstring>

#include "platform/content/ContentError.h"
#include "platform/content/TinyGltf.h"

namespace platform {

namespace {

// Being noreturn, it lets callers treat the code after a failed check as unreachable. The message
// starts with the asset's name, as in "tree.glb: a primitive has no positions".
[[noreturn]] void Fail(const std::string& name, const std::string& what) {
    throw ContentError(name + ": " + what);
}

/// Keeps image bytes as they are: the engine never shows a model's own images.
bool KeepImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
    return true;
}

/// A column-major 4x4 matrix in glTF's own (right-handed) space.
struct Affine {
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    // The node's local transform. A full matrix of 16 numbers wins; otherwise it is built from
    // translation, rotation and scale, where a missing part keeps its identity value.
    static Affine Of(const tinygltf::Node& node) {
        Affine a;
        if (node.matrix.size() == 16) {
            for (int i = 0; i < 16; ++i) a.m[i] = node.matrix[i];
            return a;
        }
        double t[3] = {0, 0, 0}, s[3] = {1, 1, 1}, q[4] = {0, 0, 0, 1};
        for (size_t i = 0; i < 3 && i < node.translation.size(); ++i) t[i] = node.translation[i];
        for (size_t i = 0; i < 3 && i < node.scale.size(); ++i) s[i] = node.scale[i];
        for (size_t i = 0; i < 4 && i < node.rotation.size(); ++i) q[i] = node.rotation[i];
        const double x = q[0], y = q[1], z = q[2], w = q[3];
        // The rotation matrix of the quaternion (x, y, z, w), three numbers to a column. It
        // assumes a unit quaternion, as glTF prescribes.
        const double r[9] = {1 - 2 * (y * y + z * z), 2 * (x * y + z * w),     2 * (x * z - y * w),
                             2 * (x * y - z * w),     1 - 2 * (x * x + z * z), 2 * (y * z + x * w),
                             2 * (x * z + y * w),     2 * (y * z - x * w),     1 - 2 * (x * x + y * y)};
        // Scaling whole columns applies the scale before the rotation, and the translation set
        // below comes last, which is glTF's T * R * S order.
        for (int c = 0; c < 3; ++c)
            for (int row = 0; row < 3; ++row) a.m[c * 4 + row] = r[c * 3 + row] * s[c];
        a.m[12] = t[0];
        a.m[13] = t[1];
        a.m[14] = t[2];
        return a;
    }
    // The result applies b first and this matrix second, so a parent belongs on the left and its
    // child on the right.
    Affine operator*(const Affine& b) const {
        Affine out;
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) {
                double sum = 0;
                for (int k = 0; k < 4; ++k) sum += m[k * 4 + row] * b.m[c * 4 + k];
                out.m[c * 4 + row] = sum;
            }
        return out;
    }
    // Element (row, column) lies at m[column * 4 + row], so m[12] to m[14] are the translation.
    // The bottom row is ignored, as it is 0, 0, 0, 1 for an affine transform.
    void Point(const float* p, double* out) const {
        for (int row = 0; row < 3; ++row) out[row] = m[row] * p[0] + m[4 + row] * p[1] + m[8 + row] * p[2] + m[12 + row];
    }
    /// Normals go through the inverse transpose, here its multiple the cofactor matrix (column
    /// major), turned by the determinant's sign; callers normalise the result.
    void Normal(const float* d, double* out) const {
        const double* a = m;
        // Using cofactors avoids a division by the determinant, so a flattening scale of 0 causes
        // no division by zero. With scale (2, 1, 1) they are diag(1, 2, 2), and the normal (1, 1,
        // 0) becomes (1, 2, 0), still at right angles to the stretched surface.
        const double cof[9] = {a[5] * a[10] - a[6] * a[9], a[6] * a[8] - a[4] * a[10], a[4] * a[9] - a[5] * a[8],
                               a[9] * a[2] - a[10] * a[1], a[10] * a[0] - a[8] * a[2], a[8] * a[1] - a[9] * a[0],
                               a[1] * a[6] - a[2] * a[5], a[2] * a[4] - a[0] * a[6], a[0] * a[5] - a[1] * a[4]};
        // The determinant is expanded along the first row. For a mirroring scale (-1, 1, 1) the
        // cofactors are diag(1, -1, -1); the sign turns them into diag(-1, 1, 1), so a normal (1,
        // 0, 0) correctly becomes (-1, 0, 0).
        const double sign = a[0] * cof[0] + a[4] * cof[3] + a[8] * cof[6] < 0 ? -1.0 : 1.0;
        for (int row = 0; row < 3; ++row) out[row] = sign * (cof[row] * d[0] + cof[3 + row] * d[1] + cof[6 + row] * d[2]);
    }
};

/// The floats of element `i` of a float accessor with `width` components.
const float* FloatElement(const tinygltf::Model& model, const tinygltf::Accessor& accessor, size_t i, int width,
                          const std::string& name) {
    if (accessor.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT) Fail(name, "an attribute is not made of floats");
    if (accessor.bufferView < 0 || static_cast<size_t>(accessor.bufferView) >= model.bufferViews.size())
        Fail(name, "an accessor has no buffer view");
    const tinygltf::BufferView& view = model.bufferViews[accessor.bufferView];
    if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= model.buffers.size()) Fail(name, "a buffer view has no buffer");
    const std::vector<unsigned char>& data = model.buffers[view.buffer].data;
    // A stride of 0 means tightly packed elements. For three floats in a view starting at byte
    // 100, element 2 starts at 100 + 2 * 12 = 124, and the buffer must hold at least 136 bytes.
    const size_t stride = view.byteStride ? view.byteStride : sizeof(float) * width;
    const size_t offset = view.byteOffset + accessor.byteOffset + stride * i;
    // Both limits count: the element must end inside the buffer and also inside its own view.
    if (offset + sizeof(float) * width > data.size() || offset + sizeof(float) * width > view.byteOffset + view.byteLength)
        Fail(name, "an accessor reads past its buffer");
    // The bytes are read in place through a float pointer, so the offset must be a multiple of a
    // float's alignment.
    if (offset % alignof(float) != 0) Fail(name, "an accessor is not aligned");
    return reinterpret_cast<const float*>(data.data() + offset);
}

// Reads one index of 1, 2 or 4 bytes and widens it to 32 bits. Unlike FloatElement it returns a
// value, so no alignment is required of the data.
uint32_t IndexElement(const tinygltf::Model& model, const tinygltf::Accessor& accessor, size_t i, const std::string& name) {
    if (accessor.bufferView < 0 || static_cast<size_t>(accessor.bufferView) >= model.bufferViews.size())
        Fail(name, "an index accessor has no buffer view");
    const tinygltf::BufferView& view = model.bufferViews[accessor.bufferView];
    if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= model.buffers.size()) Fail(name, "a buffer view has no buffer");
    const std::vector<unsigned char>& data = model.buffers[view.buffer].data;
    size_t size = 0;
    switch (accessor.componentType) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: size = 1; break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: size = 2; break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: size = 4; break;
        default: Fail(name, "indices are not unsigned integers");
    }
    const size_t stride = view.byteStride ? view.byteStride : size;
    const size_t offset = view.byteOffset + accessor.byteOffset + stride * i;
    if (offset + size > data.size() || offset + size > view.byteOffset + view.byteLength)
        Fail(name, "an index accessor reads past its buffer");
    uint32_t value = 0;
    if (size == 1) value = data[offset];
    // glTF stores numbers with the low byte first: the bytes 0x34, 0x12 give 0x1234.
    if (size == 2) value = static_cast<uint32_t>(data[offset] | (data[offset + 1] << 8));
    if (size == 4) std::memcpy(&value, data.data() + offset, 4);
    return value;
}

// Used for every accessor index that comes from a primitive, as the file may name one that does
// not exist.
const tinygltf::Accessor& AccessorOf(const tinygltf::Model& model, int index, const std::string& name) {
    if (index < 0 || static_cast<size_t>(index) >= model.accessors.size()) Fail(name, "a primitive names a missing accessor");
    return model.accessors[index];
}

// Appends one primitive to mesh, already moved by world. The attribute checks come first, so the
// vertex loop can use the same i for positions, normals and texture coordinates.
void AddPrimitive(const tinygltf::Model& model, const tinygltf::Primitive& primitive, const Affine& world, Mesh& mesh,
                  const std::string& name) {
    // -1 is the value of a mode that was never set, and glTF's default mode is triangles.
    if (primitive.mode != TINYGLTF_MODE_TRIANGLES && primitive.mode != -1) Fail(name, "a primitive is not made of triangles");
    auto position = primitive.attributes.find("POSITION");
    if (position == primitive.attributes.end()) Fail(name, "a primitive has no positions");
    const tinygltf::Accessor& positions = AccessorOf(model, position->second, name);
    if (positions.type != TINYGLTF_TYPE_VEC3) Fail(name, "positions are not 3D vectors");
    const tinygltf::Accessor* normals = nullptr;
    const tinygltf::Accessor* uvs = nullptr;
    if (auto it = primitive.attributes.find("NORMAL"); it != primitive.attributes.end()) {
        normals = &AccessorOf(model, it->second, name);
        if (normals->type != TINYGLTF_TYPE_VEC3 || normals->count != positions.count) Fail(name, "normals do not match the positions");
    }
    if (auto it = primitive.attributes.find("TEXCOORD_0"); it != primitive.attributes.end()) {
        uvs = &AccessorOf(model, it->second, name);
        if (uvs->type != TINYGLTF_TYPE_VEC2 || uvs->count != positions.count) Fail(name, "texture coordinates do not match the positions");
    }

    // Indices in the file count from the primitive's own first vertex. Taken before any vertex is
    // added, base shifts them to their place in the joint mesh: with 100 vertices already stored,
    // triangle 0, 1, 2 becomes 100, 102, 101.
    const uint32_t base = static_cast<uint32_t>(mesh.vertices.size());
    for (size_t i = 0; i < positions.count; ++i) {
        MeshVertex v;
        double p[3];
        world.Point(FloatElement(model, positions, i, 3, name), p);
        // Negating z turns glTF's right-handed space into the engine's left-handed one; the normal
        // below must be mirrored in the same way.
        v.position = {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(-p[2])};
        if (normals) {
            double n[3];
            world.Normal(FloatElement(model, *normals, i, 3, name), n);
            v.normal = Vector3{static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(-n[2])}.Normalized();
        }
        if (uvs) {
            const float* t = FloatElement(model, *uvs, i, 2, name);
            // glTF counts v from the top of the image and the engine from the bottom, so 0.25
            // becomes 0.75.
            v.uv = {t[0], 1.0f - t[1]};
        }
        mesh.vertices.push_back(v);
    }
    if (primitive.indices >= 0) {
        const tinygltf::Accessor& indices = AccessorOf(model, primitive.indices, name);
        if (indices.count % 3 != 0) Fail(name, "an index list is not whole triangles");
        for (size_t i = 0; i < indices.count; i += 3) {
            uint32_t corner[3];
            for (size_t k = 0; k < 3; ++k) {
                corner[k] = IndexElement(model, indices, i + k, name);
                // Compared with this primitive's own count, before base is added; otherwise a bad
                // index could reach another primitive's vertices.
                if (corner[k] >= positions.count) Fail(name, "an index points past the vertices");
            }
            // Mirroring z flips the triangles' turn; the second and third corners swap it back.
            mesh.indices.insert(mesh.indices.end(), {base + corner[0], base + corner[2], base + corner[1]});
        }
    } else {
        // Without an index list, each three vertices in a row form a triangle, stored with the
        // same corner swap as above.
        if (positions.count % 3 != 0) Fail(name, "a primitive without indices is not whole triangles");
        for (uint32_t i = 0; i < positions.count; i += 3) mesh.indices.insert(mesh.indices.end(), {base + i, base + i + 2, base + i + 1});
    }
}

// Adds a node's mesh and then its children, depth first. A mesh used by several nodes is baked
// once for each of them, with that node's transform.
void AddNode(const tinygltf::Model& model, int index, const Affine& parent, Mesh& mesh, const std::string& name, int depth) {
    if (index < 0 || static_cast<size_t>(index) >= model.nodes.size()) Fail(name, "a node list names a missing node");
    // Roots have depth 0, so depth 64 still passes and 65 fails. The limit also ends the recursion
    // when a file's nodes form a cycle.
    if (depth > 64) Fail(name, "nodes are nested too deep");
    const tinygltf::Node& node = model.nodes[index];
    const Affine world = parent * Affine::Of(node);
    if (node.mesh >= 0) {
        if (static_cast<size_t>(node.mesh) >= model.meshes.size()) Fail(name, "a node names a missing mesh");
        for (const tinygltf::Primitive& primitive : model.meshes[node.mesh].primitives)
            AddPrimitive(model, primitive, world, mesh, name);
    }
    for (int child : node.children) AddNode(model, child, world, mesh, name, depth + 1);
}

}  // namespace

Mesh ModelFile::ParseGlb(const std::vector<uint8_t>& bytes, const std::string& name) {
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(KeepImage, nullptr);
    tinygltf::Model model;
    std::string err, warn;
    // Only the first line of tinygltf's error text is kept, so the message stays on one line.
    if (bytes.empty() || !loader.LoadBinaryFromMemory(&model, &err, &warn, bytes.data(), static_cast<unsigned>(bytes.size()), ""))
        Fail(name, "not a glTF binary" + (err.empty() ? std::string() : " (" + err.substr(0, err.find('\n')) + ")"));

    Mesh mesh;
    std::vector<int> roots;
    // Uses the default scene if the file names a valid one, and otherwise the first scene. With no
    // scenes at all roots stays empty, and the check for triangles below rejects the file.
    if (model.defaultScene >= 0 && static_cast<size_t>(model.defaultScene) < model.scenes.size()) {
        roots = model.scenes[model.defaultScene].nodes;
    } else if (!model.scenes.empty()) {
        roots = model.scenes.front().nodes;
    }
    for (int root : roots) AddNode(model, root, Affine(), mesh, name, 0);
    if (mesh.indices.empty()) Fail(name, "the file holds no triangles");
    // Can be set only after all nodes are added, since the one sub-mesh spans the complete index
    // list.
    mesh.subMeshes = {Mesh::SubMesh{0, static_cast<uint32_t>(mesh.indices.size())}};
    mesh.RecalculateBounds();
    mesh.version = 1;
    return mesh;
}

}  // namespace platform
