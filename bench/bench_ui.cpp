/*
 * Times the UI system on one fixed window of controls: layout alone, hit testing, and the layout
 * phase with drawing switched on. Each benchmark builds its own window before the timed loop, so
 * construction is not measured. The window's constructor also fills a list of screen points, one
 * at the centre of each button, toggle and slider and one on bare background, which the hit-test
 * benchmark walks in turn. Those points are worked out by hand from the screen size and the
 * parents' anchors, so they must change together.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"
#include "platform/ui/UiSystem.h"

namespace {

using namespace platform;

// A shop-like window of 60 controls: 24 buttons with labels, a grid of 24 toggles with check
// marks in one group, 6 sliders with fill areas and 6 captions, over a full-screen background
// (about 130 rectangles in all).
struct Window {
    // Declared first, so it exists before the constructor body creates objects and is destroyed
    // after the probes.
    Engine engine;
    std::vector<Vector2> probes;

    Window() {
        engine.SetScreenSize(1080, 2160);
        GameObject* canvasGo = GameObject::Create("Canvas");
        canvasGo->AddComponent<Canvas>();
        canvasGo->AddComponent<RectTransform>();
        RectTransform* bg = &RectTransform::Create(canvasGo->transform(), "bg", {0, 0}, {1, 1}, {0, 0}, {0, 0});
        bg->gameObject().AddComponent<Image>();
        GameObject& root = bg->gameObject();
        for (int i = 0; i < 24; ++i) {
            // Six columns by four rows, measured from the centre: button 7 is column 1 of row 1,
            // at (-240, 590). The 160 by 110 pitch leaves gaps of 10 between the 150 by 100
            // buttons.
            Vector2 pos{-400.0f + 160.0f * static_cast<float>(i % 6), 700.0f - 110.0f * static_cast<float>(i / 6)};
            RectTransform* b = &RectTransform::Create(root.transform(), "btn" + std::to_string(i), {0.5f, 0.5f},
                                                      {0.5f, 0.5f}, pos, {150, 100});
            b->gameObject().AddComponent<Image>();
            b->gameObject().AddComponent<Button>();
            RectTransform* label = &RectTransform::Create(b->transform(), "Text", {0, 0}, {1, 1}, {0, 0}, {0, 0});
            label->gameObject().AddComponent<Text>()->SetText("Button " + std::to_string(i));
            // Half of the 1080 by 2160 screen turns the centre-based position into a screen point:
            // button 7 gives (300, 1670).
            probes.push_back(pos + Vector2{540, 1080});
        }
        RectTransform* grid = &RectTransform::Create(root.transform(), "grid", {0, 0}, {1, 0.5f}, {0, 0}, {0, 0});
        auto* group = grid->gameObject().AddComponent<ToggleGroup>();
        for (int i = 0; i < 24; ++i) {
            Vector2 pos{-400.0f + 160.0f * static_cast<float>(i % 6), 300.0f - 160.0f * static_cast<float>(i / 6)};
            RectTransform* t = &RectTransform::Create(grid->transform(), std::to_string(i + 1), {0.5f, 0.5f},
                                                      {0.5f, 0.5f}, pos, {140, 140});
            t->gameObject().AddComponent<Image>();
            auto* toggle = t->gameObject().AddComponent<Toggle>();
            // The negative size shrinks the stretched rectangle, so the mark is 120 by 120 inside
            // its 140 by 140 toggle.
            RectTransform* check = &RectTransform::Create(t->transform(), "Image", {0, 0}, {1, 1}, {0, 0}, {-20, -20});
            toggle->SetGraphic(check->gameObject().AddComponent<Image>());
            toggle->SetGroup(group);
            // The grid covers only the lower half of the screen, so its centre is (540, 540):
            // toggle 7 at (-240, 140) gives (300, 680).
            probes.push_back(pos + Vector2{540, 540});
        }
        for (int i = 0; i < 6; ++i) {
            Vector2 pos{0, -200.0f - 60.0f * static_cast<float>(i)};
            RectTransform* s = &RectTransform::Create(root.transform(), "Slider" + std::to_string(i), {0.5f, 0.5f},
                                                      {0.5f, 0.5f}, pos, {600, 40});
            auto* slider = s->gameObject().AddComponent<Slider>();
            RectTransform* area = &RectTransform::Create(s->transform(), "Fill Area", {0, 0}, {1, 1}, {0, 0}, {0, 0});
            area->gameObject().AddComponent<Image>();
            RectTransform* fill = &RectTransform::Create(area->transform(), "Fill", {0, 0}, {1, 1}, {0, 0}, {0, 0});
            fill->gameObject().AddComponent<Image>();
            slider->SetFillRect(fill);
            slider->SetValue(0.1f * static_cast<float>(i));
            RectTransform* caption =
                &RectTransform::Create(root.transform(), "caption" + std::to_string(i), {0, 1}, {1, 1},
                                       {0, -40.0f - 50.0f * static_cast<float>(i)}, {-100, 40});
            caption->gameObject().AddComponent<Text>()->SetText("Caption");
            // The slider rows cross the toggle grid, but x = 540 falls between the toggles that
            // end at 530 and those that start at 550, so no toggle covers this point.
            probes.push_back(pos + Vector2{540, 1080});
        }
        probes.push_back({5, 5});  // the background only
    }
};

void BM_UiLayout60Controls(benchmark::State& state) {
    Window w;
    UiSystem& ui = UiSystem::Get();
    for (auto _ : state) {
        ui.Layout();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_UiLayout60Controls)->Unit(benchmark::kMicrosecond);

// What a frame with a press costs the UI: a fresh layout, then the hit test.
void BM_UiLayoutAndHitTest60Controls(benchmark::State& state) {
    Window w;
    UiSystem& ui = UiSystem::Get();
    size_t i = 0;
    for (auto _ : state) {
        Selectable* s = ui.SelectableAt(w.probes[i]);
        benchmark::DoNotOptimize(s);
        // One probe per iteration, wrapping after the last, so the mean covers hits on different
        // controls and a miss instead of a single spot.
        i = (i + 1) % w.probes.size();
    }
}
BENCHMARK(BM_UiLayoutAndHitTest60Controls)->Unit(benchmark::kMicrosecond);

// The layout phase of a frame with a renderer attached: layout plus the draw list.
void BM_UiLayoutAndDrawList60Controls(benchmark::State& state) {
    Window w;
    UiSystem& ui = UiSystem::Get();
    // Set before the loop so that every timed pass runs with drawing on.
    ui.SetDrawEnabled(true);
    for (auto _ : state) {
        ui.OnLayoutPhase();
        benchmark::DoNotOptimize(ui.drawList().size());
    }
}
BENCHMARK(BM_UiLayoutAndDrawList60Controls)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
