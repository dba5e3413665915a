/*
 * Checks the model loader on a tiny binary glTF built in memory, then on the real fruit models.
 * The built file has one triangle with known numbers, so the change of handedness, the node's
 * transform and the error messages can be checked exactly. The fruit test follows the game's data
 * from the table's rows to templates, meshes and materials, and then slices each mesh to see that
 * the pieces are closed solids.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/FruitDataMgr.h"
#include "platform/content/ContentError.h"
#include "platform/content/ContentStore.h"
#include "platform/content/ModelFile.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/slicing/MeshSlicer.h"
#include "support/EngineFixture.h"

using namespace platform;

namespace {

/// A glTF binary holding one triangle at z = 0.5 under a node moved 1 along z.
std::vector<uint8_t> OneTriangleGlb(const std::string& extraPrimitive = "") {
    const float positions[9] = {0, 0, 0.5f, 1, 0, 0.5f, 0, 1, 0.5f};
    // The fourth index is padding: the accessor reads three, which take 6 bytes, and the extra one
    // brings the binary part to 36 + 8 = 44 bytes, a multiple of four as the format requires.
    const uint16_t indices[4] = {0, 1, 2, 0};
    // extraPrimitive lands inside the primitive's object right after "indices", so it must begin
    // with a comma, as in ,"mode":1.
    std::string json = R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],)"
                       R"("nodes":[{"mesh":0,"translation":[0,0,1]}],)"
                       R"("meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1)" +
                       extraPrimitive + R"(}]}],)"
                       R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3",)"
                       R"("min":[0,0,0.5],"max":[1,1,0.5]},)"
                       R"({"bufferView":1,"componentType":5123,"count":3,"type":"SCALAR"}],)"
                       R"("bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":36},)"
                       R"({"buffer":0,"byteOffset":36,"byteLength":6}],"buffers":[{"byteLength":44}]})";
    while (json.size() % 4) json += ' ';
    std::vector<uint8_t> bin(44, 0);
    std::memcpy(bin.data(), positions, 36);
    std::memcpy(bin.data() + 36, indices, 8);
    std::vector<uint8_t> out;
    // Writes the lowest byte first whatever the host's byte order, as glTF binaries require.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    u32(0x46546C67);
    u32(2);
    // The total covers the 12-byte header, an 8-byte header for each of the two chunks, the JSON
    // with its padding and the 44 binary bytes. It has to be worked out after the JSON has been
    // padded with spaces.
    u32(static_cast<uint32_t>(12 + 8 + json.size() + 8 + bin.size()));
    u32(static_cast<uint32_t>(json.size()));
    u32(0x4E4F534A);
    out.insert(out.end(), json.begin(), json.end());
    u32(static_cast<uint32_t>(bin.size()));
    u32(0x004E4942);
    out.insert(out.end(), bin.begin(), bin.end());
    return out;
}

using ModelFileTest = EngineFixture;

}  // namespace

// glTF is right-handed; the engine is left-handed: the loader mirrors z after the node's transform.
TEST(ModelFile, MirrorsZAndAppliesTheNodeTransform) {
    Mesh mesh = ModelFile::ParseGlb(OneTriangleGlb(), "one.glb");
    ASSERT_EQ(mesh.vertices.size(), 3u);
    ASSERT_EQ(mesh.indices.size(), 3u);
    // Mirroring one axis turns a triangle's winding round, so two corners are swapped: 0, 1, 2
    // becomes 0, 2, 1.
    EXPECT_EQ(mesh.indices, (std::vector<uint32_t>{0, 2, 1})) << "the mirror's turn undone";
    EXPECT_FLOAT_EQ(mesh.vertices[1].position.x, 1.0f);
    // This pins the order of the steps: mirroring before the node's move would give -0.5 + 1 = 0.5
    // instead.
    EXPECT_FLOAT_EQ(mesh.vertices[0].position.z, -1.5f) << "z = -(0.5 + the node's 1)";
    ASSERT_EQ(mesh.subMeshes.size(), 1u);
    EXPECT_EQ(mesh.subMeshes[0].indexCount, 3u);
    EXPECT_GT(mesh.version, 0u);
}

TEST(ModelFile, BadFilesAreErrorsNamingTheFile) {
    std::vector<uint8_t> good = OneTriangleGlb();
    // Half the file still has its full header, so the length stated there is larger than the bytes
    // that follow.
    std::vector<uint8_t> truncated(good.begin(), good.begin() + good.size() / 2);
    // The last case is a well-formed file whose primitive mode 1 means lines; without a mode, glTF
    // assumes triangles, which is why the plain helper output loads.
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> cases = {
        {"empty", {}},
        {"not a glb", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}},
        {"truncated", truncated},
        {"lines, not triangles", OneTriangleGlb(R"(,"mode":1)")},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        try {
            ModelFile::ParseGlb(bytes, "models/broken.glb");
            ADD_FAILURE() << "no error";
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find("models/broken.glb"), std::string::npos) << e.what();
        }
    }
}

// Every fruit of the table shows its own model: a closed, outward-facing solid that a cut through
// its middle parts into two closed pieces, each a real share of the fruit, the cut face drawn
// with the fruit's flesh picture.
TEST_F(ModelFileTest, EveryFruitModelCutsIntoTwoClosedPiecesWithFlesh) {
    std::vector<std::string> paths;
    // Ids are walked upward from 1 until a row is missing, so they must run without gaps for every
    // fruit to be tested. The minimum of 7 below catches a table that is empty or breaks off
    // early.
    for (int id = 1; const FruitDataBean* row = FruitDataMgr::instance().GetDataById(id); ++id) paths.push_back(row->Path());
    ASSERT_GE(paths.size(), 7u);
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        GameObject& fruit = *ContentStore::Current().LoadTemplate(path);
        auto* filter = fruit.GetComponent<MeshFilter>();
        auto* renderer = fruit.GetComponent<MeshRenderer>();
        ASSERT_TRUE(filter && filter->mesh) << "the fruit shows a model, not a primitive";
        ASSERT_TRUE(renderer);
        EXPECT_TRUE(renderer->material.texture) << "skin picture";
        EXPECT_TRUE(renderer->cutMaterial.texture) << "flesh picture on the cut face";
        const Mesh& mesh = *filter->mesh;
        // Closedness is checked before the volume, because the volume of a mesh with holes says
        // little about its winding.
        EXPECT_TRUE(MeshSlicer::IsClosed(mesh, 1e-5f));
        const float volume = MeshSlicer::Volume(mesh);
        EXPECT_GT(volume, 0.0f) << "wound outward after the change of handedness";

        // The game cuts through the fruit's centre, its object's origin.
        for (const Vector3 normal : {Vector3{0.98f, 0.0f, 0.2f}.Normalized(), Vector3{0.1f, 0.99f, 0.1f}.Normalized(),
                                     Vector3{0.6f, 0.3f, 0.74f}.Normalized()}) {
            // The x values 0.98, 0.1 and 0.6 differ enough, even after normalizing, to tell in a
            // failure which of the three cuts went wrong.
            SCOPED_TRACE(normal.x);
            // An offset of 0 puts the plane through the mesh's origin, whatever the normal.
            SliceResult pieces = MeshSlicer::Slice(mesh, SlicePlane{normal, 0.0f});
            ASSERT_TRUE(pieces.negative && pieces.positive);
            for (const Mesh* piece : {pieces.negative.get(), pieces.positive.get()}) {
                EXPECT_TRUE(MeshSlicer::IsClosed(*piece, 1e-5f));
                // Each piece must keep more than a fifth of the whole: from a fruit of volume 1.0,
                // a split of 0.85 and 0.15 fails. A model placed off its origin is caught this
                // way.
                EXPECT_GT(MeshSlicer::Volume(*piece), volume * 0.2f);
                EXPECT_GT(MeshSlicer::CapArea(*piece), 0.0f) << "flesh shows on the cut";
            }
        }
    }
}
