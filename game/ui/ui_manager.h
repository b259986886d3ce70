#pragma once
// UIManager: the single owner of every panel. It finds or creates the panel for an identifier, opens it in
// front of everything else, closes it, and routes a won level to the win screen or the rate prompt.
// There is no panel stack: opening never hides another panel, and flows close what they replace by id.
//
// While a banner may show, every panel's rectangle stops at the banner's top (BottomReserve, reference
// pixels, from the advert service): controls anchored to the bottom sit above the banner on
// every screen shape, and the space comes back when no banner can show.
#include <array>

#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "game/ui/ui_parent.h"
#include "game/ui/uiid.h"

class UIManager : public eng::Component {
public:
    static eng::Ref<UIManager> Instance;  // reads null once the panel is destroyed

    std::array<bool, kUIIDSlots> templates{};               // a template exists for the slot
    std::array<eng::Ref<eng::GameObject>, kUIIDSlots> Uis;  // live panel objects
    UIID curUIID = UIID::UI_Main;

    static eng::GameObject* OpenUI(UIID id, UIID fromid = UIID::UI_None, eng::GameObject* parent = nullptr);
    static void CloseUI(eng::GameObject* obj, bool isAnim);
    static void CloseUIByID(UIID id);
    static eng::GameObject* GetUi(UIID id);
    static void ShowWin();
    static void SetCurUIID(UIID id);
    // While `blocker` is active in the hierarchy no panel takes taps (UIParent::AcceptsTap): a sequence
    // that shows its own input blocker also keeps the other panels, the top bar among them, from
    // opening anything over it. A newer call replaces the blocker; nullptr lifts it.
    static void BlockTapsWhile(eng::GameObject* blocker);
    static bool TapsBlocked();
    // Whether the rate prompt is due after a win with the recent level R (already advanced).
    static bool IsRateDue(int recentLevel);

    eng::GameObject* findUi(UIID id, eng::GameObject* parent);

    // The height kept free at the bottom of every screen now, in reference pixels: the advert service's
    // banner reserve (GameServices::BottomReserve).
    static float BottomReserve();
    // Makes a full-screen panel's rectangle stop `reserve` reference pixels above the screen's bottom
    // (other panels are left alone) and lays its subtree out again at once.
    static void ReserveBottom(eng::GameObject* panel, float reserve);

protected:
    void awake() override;
    void start() override;
    void update() override;

private:
    eng::Routine StartEnterPanel();
    eng::Ref<eng::GameObject> tapBlocker_;
};
