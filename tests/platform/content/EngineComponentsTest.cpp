#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/content/ContentStore.h"
#include "platform/content/TemplateLoader.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/OffscreenContext.h"
#include "platform/scene/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Screen.h"
#include "platform/ui/Image.h"
#include "support/EngineFixture.h"

using namespace platform;

namespace {

// A canvas with a sprite picked by key, and a camera looking at a fruit whose materials name
// their pictures: the two ways templates hand the content store's pictures to the renderer.
const char* kScene = R"({
  "name": "Canvas",
  "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
  "children": [{
    "name": "coin",
    "components": [{"type": "RectTransform", "sizeDelta": [200, 200]}, {"type": "Image", "sprite": "icons/coin"}]
  }]
})";

class EngineComponentsTest : public EngineFixture {};

}  // namespace

// The renderer keeps a picture on the GPU for as long as someone holds it, so a picture from
// the content store must reach it with its owner: then only the first frame uploads.
TEST_F(EngineComponentsTest, PicturesOfLoadedTemplatesUploadOnlyInTheFirstFrame) {
    std::string error;
    std::unique_ptr<OffscreenContext> context = OffscreenContext::Create(90, 160, 0, &error);
    if (!context) GTEST_SKIP() << "no offscreen GL here: " << error;
    std::unique_ptr<GlRenderer> renderer = GlRenderer::Create(&error);
    ASSERT_TRUE(renderer) << error;
    Screen::SetSize(90, 160);

    GameObject* canvas = TemplateLoader::Build(TemplateLoader::Parse(kScene, "scene.json"), "scene.json",
                                               ComponentRegistry::Instance());
    Instantiate(*canvas)->SetName("Canvas");
    const Sprite* sprite = GameObject::Find("coin")->GetComponent<Image>()->sprite().get();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->texture.get(), ContentStore::Current().LoadPicture("icons/coin")) << "the store's own picture";
    GameObject* camera = GameObject::Create("Main Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<Camera>();
    GameObject* fruit = Instantiate(*ContentStore::Current().LoadTemplate("prefabs/fruit/apple"));
    fruit->transform().SetPosition({0, 0, 3});

    {
        SceneRenderer scene(engine(), *renderer);
        engine().Frame();
        scene.Render(90, 160);
        EXPECT_EQ(renderer->LastStats().textureUploads, 2) << "the coin and the apple's skin";
        engine().Frame();
        scene.Render(90, 160);
        EXPECT_EQ(renderer->LastStats().textureUploads, 0) << "nothing is uploaded again";
        EXPECT_EQ(renderer->LastStats().cachedTextures, 2u);
    }
    renderer.reset();
}
