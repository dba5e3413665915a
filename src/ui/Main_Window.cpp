/*
 * Fills its widget references in OnCreate, then reacts to bus events and per-frame input, so the
 * methods that touch widgets need OnCreate to have run. A gain goes through OnAddCoinEvent, which
 * measures the saved balance against moneyPoint, into DelayAddMoney, which walks nowMoney up on
 * screen; Refresh instead jumps straight to the balance. Big hits raise lian and stamp combTime,
 * and OnFrame ends the combo once that stamp is too old. OnFrame also turns a drag into StartGame.
 */
#include "ui/Main_Window.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/CallBack.h"
#include "core/EventCenter.h"
#include "core/GM.h"
#include "core/GameData.h"
#include "core/RefHolder.h"
#include "platform/input/Input.h"
#include "platform/time/Time.h"
#include "platform/ui/UiSystem.h"
#include "ui/CoinTick.h"
#include "ui/UIPageManager.h"
#include "ui/WindowLookup.h"

using platform::Input;
using platform::Ref;
using platform::Text;
using platform::Vector2;
using platform::Vector3;

namespace {

constexpr float kStartDragPixels = 10.0f;
constexpr float kComboSeconds = 1.0f;
constexpr double kCoinStepSeconds = 0.02;

}  // namespace

void Main_Window::OnCreate() {
    const platform::Transform& root = transform();
    _coinText = &WindowLookup::Get<Text>(root, "TopAre/CoinBtn/Text");
    _levelText = &WindowLookup::Get<Text>(root, "TopAre/Title");
    combText = &WindowLookup::Get<Text>(root, "comb");
    dta = &WindowLookup::Get<platform::TweenAnimation>(root, "comb");
    shopBtn = &WindowLookup::Get<platform::Button>(root, "RightAre/SwordBtn");
    shopBtn->onClick.AddListener([self = Ref<Main_Window>(this)] {
        if (self) self->OnShopClick();
    });

    EventCenter::AddListener(EventType::add_money_after_slice, CallBack<>(this, &Main_Window::OnAddCoinEvent));
    EventCenter::AddListener(EventType::level_changed, CallBack<>(this, &Main_Window::OnLevelChangeEvent));
    EventCenter::AddListener(EventType::on_slice_big, CallBack<>(this, &Main_Window::OnSliceBig));
    EventCenter::AddListener(EventType::refresh_main_coin, CallBack<>(this, &Main_Window::OnRefreshMainCoin));
    listening_ = true;
}

void Main_Window::OnDestroy() {
    if (!listening_) return;
    listening_ = false;
    // Removal is given newly built CallBacks, so each pair must name the same event and method as
    // its registration in OnCreate; a listener added there needs an entry here too.
    const std::pair<EventType, CallBack<>> listeners[] = {
        {EventType::add_money_after_slice, CallBack<>(this, &Main_Window::OnAddCoinEvent)},
        {EventType::level_changed, CallBack<>(this, &Main_Window::OnLevelChangeEvent)},
        {EventType::on_slice_big, CallBack<>(this, &Main_Window::OnSliceBig)},
        {EventType::refresh_main_coin, CallBack<>(this, &Main_Window::OnRefreshMainCoin)},
    };
    for (const auto& [type, callBack] : listeners)
        if (EventCenter::ListenerCount(type) > 0) EventCenter::RemoveListener(type, callBack);
}

void Main_Window::OnEnable() { Refresh(); }

void Main_Window::OnRefreshMainCoin() { Refresh(); }

void Main_Window::Refresh() {
    const int32_t money = GameData::Instance()._gameData._money;
    _coinText->SetText(std::to_string(money));
    UpdateLevelText();
    ShowCount(money);
    // Moving the baseline here keeps balance changes made elsewhere out of the earnings: after the
    // shop takes 10000 and broadcasts refresh_main_coin, the next gain is measured from the
    // reduced balance.
    moneyPoint = money;
}

// The coin tick hears every count the display shows.
void Main_Window::ShowCount(int32_t count) {
    nowMoney = count;
    if (!tick_) tick_ = CoinTick::Find();
    if (CoinTick* tick = tick_.get()) tick->CountShown(count);
}

void Main_Window::UpdateLevelText() {
    _levelText->SetText("Level " + std::to_string(GameData::Instance()._gameData._level));
}

void Main_Window::OnLevelChangeEvent() {
    UpdateLevelText();
    UpdateState();
}

void Main_Window::UpdateState() {
    const bool ready = GM::Instance().gameState == GameState::ready;
    WindowLookup::Find(transform(), "Bottom").gameObject().SetActive(ready);
    shopBtn->gameObject().SetActive(ready);
}

void Main_Window::OnShopClick() {
    RefHolder::Instance().canStart = false;
    UIPageManager::instance().openPage(PageType::shop);
}

void Main_Window::OnAddCoinEvent() {
    const int32_t money = GameData::Instance()._gameData._money;
    // The event carries no amount, so it is derived: moneyPoint 120 and a balance of 150 give 30.
    // Because the baseline then moves at once, 10 more coins arriving during the count-up yield
    // 10, not 40.
    const int32_t delta = money - moneyPoint;
    moneyPoint = money;
    RefHolder::Instance().levelCoin += delta;
    StartCoroutine(DelayAddMoney(delta));
}

// One coin every 0.02 s of real time. The steps are counted from the start of the count-up, not
// from each resumption: a frame lasts longer than a step at 60 frames a second, so waiting 0.02 s
// afresh after every coin would stretch 30 coins to a whole second. A frame that is late by
// several steps adds all the coins due by then.
platform::Task Main_Window::DelayAddMoney(int32_t money) {
    const double start = platform::Time::realtimeSinceStartupAsDouble();
    int32_t added = 0;
    while (added < money) {
        const double next = start + kCoinStepSeconds * (added + 1);
        co_await platform::WaitRealtime(static_cast<float>(next - platform::Time::realtimeSinceStartupAsDouble()));
        const double elapsed = platform::Time::realtimeSinceStartupAsDouble() - start;
        // At 0.07 s, 3.5 steps have passed, so 3 coins are due; with 1 already added, 2 more are
        // shown. The 1e-3 keeps a wake-up at 0.99999 steps from being floored to 0, and the min
        // stops a late frame at the total.
        const auto due = static_cast<int32_t>(std::min<double>(money, std::floor(elapsed / kCoinStepSeconds + 1e-3)));
        // Adds a difference rather than writing an absolute count, so overlapping count-ups each
        // contribute their own coins.
        ShowCount(nowMoney + (due - added));
        added = due;
        _coinText->SetText(std::to_string(nowMoney));
    }
}

void Main_Window::OnSliceBig() {
    combTime = platform::Time::time();
    ++lian;
    // Hits at 0, 0.8 and 1.6 s chain, because each one renews combTime; the third makes lian 3 and
    // brings up "Combo X 3".
    if (lian > 2) {
        combText->gameObject().SetActive(true);
        isComb = true;
        dta->Restart();
    }
    combText->SetText("Combo X " + std::to_string(lian));
}

void Main_Window::LostComb() {
    lian = 0;
    isComb = false;
    combText->gameObject().SetActive(false);
}

void Main_Window::OnFrame() {
    // A press that went down on a control (the shop button, an advert's close) is that control's:
    // however far it drifts, it never starts the run.
    if (Input::GetMouseButtonDown(0)) pressOnControl_ = platform::UiSystem::Get().pressedControl() != nullptr;
    // The owner of the press is recorded before this gate, so a press that began on a control
    // while starting was blocked is still known as the control's once canStart is true again.
    if (RefHolder::Instance().canStart && GM::Instance().gameState == GameState::ready) {
        if (Input::GetMouseButtonDown(0)) {
            const Vector2 at = Input::mousePosition();
            pos = {at.x, at.y, 0.0f};
        }
        if (Input::GetMouseButton(0) && !pressOnControl_) {
            const Vector2 at = Input::mousePosition();
            // From (100, 200), a move to (106, 208) is exactly 10 pixels and does not start the
            // run; (107, 208) is about 10.6 and does.
            if (Vector3::Distance({at.x, at.y, 0.0f}, pos) > kStartDragPixels) StartGame();
        }
    }
    if (platform::Time::time() - combTime > kComboSeconds) LostComb();
}

void Main_Window::StartGame() {
    lian = 0;
    GM::Instance().Run();
    // Must follow Run, since it reads gameState to decide what is shown.
    UpdateState();
}
