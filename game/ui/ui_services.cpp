#include "game/ui/ui_services.h"

#include "engine/core/game_object.h"
#include "game/gameplay/tm_game.h"
#include "game/monetisation/game_advert.h"
#include "game/ui/ui_loading.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_open_chest.h"
#include "game/ui/ui_play.h"
#include "game/ui/ui_prompt.h"
#include "game/ui/ui_top.h"

namespace {

// The panel behind a call, or nullptr with the missing-service line: a call that would have counted up
// gold or ended a level is never dropped in silence.
UI_Top* TopBarFor(const std::string& call) {
    if (!UI_Top::instance) LogMissingService("top bar", call);
    return UI_Top::instance;
}
UI_Play* PlayPanelFor(const std::string& call) {
    if (!UI_Play::instance) LogMissingService("play panel", call);
    return UI_Play::instance;
}

class TopBar final : public TopBarService {
public:
    bool IsShown() override { return UI_Top::IsShown(); }
    void AddGold(int num) override {
        if (UI_Top* top = TopBarFor("AddGold(" + std::to_string(num) + ")")) top->OnAddGold(num);
    }
    void AddPower(int num) override {
        UI_Top* top = TopBarFor("AddPower(" + std::to_string(num) + ")");
        if (!top) return;
        top->OnAddPower(num);
        top->Init();
    }
    // The bar's panel object as the panel manager holds it, shown or not: icons fly to where it stands.
    eng::GameObject* Widget(RewardKind kind) override {
        eng::GameObject* top = UIManager::GetUi(UIID::UI_Top);
        if (!top) return nullptr;
        if (kind == RewardKind::Gold) return top->find_deep("m_Gold_Obj");
        if (kind == RewardKind::Power) return top->find_deep("m_Power_Obj");
        return nullptr;
    }
    bool SpendGold(int price) override {
        if (UI_Top* top = UI_Top::instance) return top->OnSubGold(price);
        return NoTopBar().SpendGold(price);  // logs the missing bar, then charges the store
    }
    // A hidden bar shows no number: it reads them all again when it opens.
    void Refresh(RewardKind kind) override {
        if (!UI_Top::IsShown()) return;
        if (kind == RewardKind::Gold) UI_Top::instance->OnInit_Gold();
        if (kind == RewardKind::Power) UI_Top::instance->OnInit_Power();
    }
};

class PlayPanel final : public PlayPanelService {
public:
    // Before the play panel is first made there is no button to refresh: it reads the count when it opens.
    void RefreshBooster(RewardKind kind) override {
        UI_Play* play = UI_Play::instance;
        if (!play) return;
        if (kind == RewardKind::Hint) play->OnInit_Hint_Btn();
        if (kind == RewardKind::Refresh) play->OnInit_Refresh_Btn();
        if (kind == RewardKind::Freeze) play->OnInit_CoolTime_Btn();
    }
    eng::GameObject* BoosterButton(RewardKind kind) override {
        UI_Play* play = UI_Play::instance;
        if (!play) return nullptr;
        if (kind == RewardKind::Hint) return play->m_Hint_Btn_Obj.get();
        if (kind == RewardKind::Refresh) return play->m_Refresh_Btn_Obj.get();
        if (kind == RewardKind::Freeze) return play->m_CoolTime_Btn_Obj.get();
        return nullptr;
    }
    void AddGoldAnim(eng::vec3 screenStart) override {
        if (UI_Play* play = PlayPanelFor("AddGoldAnim()")) play->OnAddGoldAnim(screenStart);
    }
    void IsGameWin() override {
        if (UI_Play* play = PlayPanelFor("IsGameWin()")) play->IsGameWin();
    }
    void GameRelive() override {
        if (UI_Play* play = PlayPanelFor("GameRelive()")) play->OnRelive();
    }
};

class Prompt final : public PromptService {
public:
    // The message is set after opening because the component sits on the object OpenUI returns. If
    // that is null or carries no UI_Prompt, the message is dropped.
    void ShowPrompt(int message) override {
        if (eng::GameObject* obj = UIManager::OpenUI(UIID::UI_Prompt))
            if (auto* prompt = obj->get_component<UI_Prompt>()) prompt->Init(message);
    }
};

class Panels final : public PanelService {
public:
    void OpenChest(int type) override { UI_OpenChest::Open(type); }
    void ReopenPlay() override {
        UIManager::CloseUIByID(UIID::UI_Play);
        UIManager::OpenUI(UIID::UI_Play);
    }
    void CloseLoadingPanel() override {
        // GetUi looks the panel up without opening it, and the active test keeps OnClose from
        // running on a panel that is not showing.
        eng::GameObject* loading = UIManager::GetUi(UIID::UI_Loading);
        if (loading && loading->active_in_hierarchy())
            if (auto* panel = loading->get_component<UI_Loading>()) panel->OnClose();
    }
};

}  // namespace

// The function-local static is built on the first call and stays until the program ends, so
// callers may keep the reference. The four accessors below work the same way.
TopBarService& TopBarLink() {
    static TopBar service;
    return service;
}

PlayPanelService& PlayPanelLink() {
    static PlayPanel service;
    return service;
}

PromptService& PromptLink() {
    static Prompt service;
    return service;
}

PanelService& PanelLinks() {
    static Panels service;
    return service;
}

ServiceSet GameServiceSet() {
    ServiceSet set;
    set.topBar = &TopBarLink();
    set.play = &PlayPanelLink();
    set.prompt = &PromptLink();
    set.panels = &PanelLinks();
    set.adverts = &GameAdvertService();
    set.flyIns = &LevelFlyIns();
    set.random = &EngineRandom();
    return set;
}
