#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/WindowContext.h"

using namespace platform;

namespace {

/// Sets or clears an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(WindowContext, WithoutADisplayNoWindowOpensAndTheReasonIsOneLine) {
    ScopedEnv display("DISPLAY", nullptr);
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    EXPECT_FALSE(WindowContext::DisplayAvailable());
    std::string error;
    EXPECT_EQ(WindowContext::Create(&error), nullptr);
    EXPECT_NE(error.find("no display"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
}

// Runs only where a display exists (for example under xvfb-run).
TEST(WindowContext, OpensAPortraitEs3WindowTheRendererDrawsInto) {
    if (!WindowContext::DisplayAvailable()) GTEST_SKIP() << "no display";
    std::string error;
    WindowContext::Options options;
    options.maxFps = 0;
    auto window = WindowContext::Create(options, &error);
    ASSERT_TRUE(window) << error;
    EXPECT_GT(window->framebufferHeight(), window->framebufferWidth()) << "portrait by default";
    auto renderer = GlRenderer::Create(&error);
    ASSERT_TRUE(renderer) << error;
    RenderList list;
    list.sky.top = list.sky.horizon = list.sky.bottom = Color(1, 0, 0);
    renderer->Render(list, window->framebufferWidth(), window->framebufferHeight());
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(renderer->ReadPixels(rgba));
    EXPECT_GT(rgba[0], 240);
    EXPECT_LT(rgba[1], 15);
    window->SwapBuffers();
    window->PollEvents();
    EXPECT_FALSE(window->ShouldClose());
    window->RequestClose();
    EXPECT_TRUE(window->ShouldClose());
    renderer.reset();
}

}  // namespace
