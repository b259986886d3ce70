/*
 * Draws two switches from the save store and writes taps back to it. The panel holds no copy of
 * either setting: a tap reads the stored state, stores the opposite, then has the matching OnInit
 * method read it again to choose the sprite. load brings the sprite lists, awake finds the widgets
 * and connects the buttons, and each opening redraws both switches, so a change made elsewhere
 * shows up.
 */
#include "game/ui/ui_setting.h"

#include "engine/assets/resources.h"
#include "engine/platform/url_opener.h"
#include "game/data/user_data.h"
#include "game/monetisation/game_advert.h"
#include "game/ui/ui_main_widgets.h"
#include "game/ui/ui_manager.h"

namespace {
// The look of a switch: sprite 1 when on, 0 when off, shown on the button's child 0.
void show_switch(eng::GameObject* button, const std::vector<std::string>& sprites, bool on) {
    // A list too short for the index leaves the current sprite in place instead of reading past
    // the end.
    const size_t i = on ? 1 : 0;
    if (i < sprites.size()) screen_widgets::SetSprite(screen_widgets::Child(button, 0), sprites[i]);
}
}  // namespace

void UI_Setting::load(const nlohmann::json& fields, eng::LoadContext& ctx) {
    UIParent::load(fields, ctx);
    ctx.read(fields, "m_Sound_Sprites", m_Sound_Sprites);
    ctx.read(fields, "m_Shake_Sprites", m_Shake_Sprites);
    // Two entries are the minimum because show_switch uses index 0 for off and 1 for on; further
    // entries are accepted but not shown.
    if (m_Sound_Sprites.size() < 2 || m_Shake_Sprites.size() < 2)
        ctx.fail("m_Sound_Sprites and m_Shake_Sprites need an off and an on sprite");
}

void UI_Setting::awake() {
    m_Panel_Obj = FindWidget("m_Panel_Obj");
    m_UI_Obj = FindWidget("m_UI_Obj");
    m_Close_Btn_Obj = FindWidget("m_Close_Btn_Obj");
    m_Sound_Btn_Obj = FindWidget("m_Sound_Btn_Obj");
    m_Shake_Btn_Obj = FindWidget("m_Shake_Btn_Obj");
    m_Privacy_Btn_Obj = FindWidget("m_Privacy_Btn_Obj");
    m_Licences_Btn_Obj = FindWidget("m_Licences_Btn_Obj");
    screen_widgets::OnClick(m_Close_Btn_Obj.get(), [this] { OnClick_Close_Btn(); });
    screen_widgets::OnClick(m_Sound_Btn_Obj.get(), [this] { OnClick_Sound_Btn(); });
    screen_widgets::OnClick(m_Shake_Btn_Obj.get(), [this] { OnClick_Shake_Btn(); });
    screen_widgets::OnClick(m_Privacy_Btn_Obj.get(), [this] { OnClick_Privacy_Btn(); });
    screen_widgets::OnClick(m_Licences_Btn_Obj.get(), [this] { OnClick_Licences_Btn(); });
}

void UI_Setting::OpenPanel() {
    PlayStandardOpenAnim();
    Init();
    UIParent::OpenPanel();  // the companion panel, when one is set
}

void UI_Setting::ClosePanel(bool isAnim) {
    PlayStandardCloseAnim();
    UIParent::ClosePanel(isAnim);
}

void UI_Setting::Init() {
    OnInit_Sound_Btn();
    OnInit_Shake_Btn();
}

void UI_Setting::OnInit_Sound_Btn() {
    show_switch(m_Sound_Btn_Obj.get(), m_Sound_Sprites, UserData::IsOpenSound());
}

void UI_Setting::OnInit_Shake_Btn() {
    show_switch(m_Shake_Btn_Obj.get(), m_Shake_Sprites, UserData::IsOpenShake());
}

void UI_Setting::OnClick_Sound_Btn() {
    if (UserData::IsOpenSound())
        UserData::CloseSound();
    else
        UserData::OpenSound();
    // Drawn from the store rather than from the branch taken: with sound on, CloseSound runs,
    // IsOpenSound is read again, and a false answer gives sprite 0.
    OnInit_Sound_Btn();
}

void UI_Setting::OnClick_Shake_Btn() {
    if (UserData::IsOpenShake())
        UserData::CloseShake();
    else
        UserData::OpenShake();
    OnInit_Shake_Btn();
}

// Without an advert controller instance the tap does nothing.
void UI_Setting::OnClick_Privacy_Btn() {
    // The form is the consent SDK's own and covers the screen until answered; the panel stays open.
    if (GameAdvert::instance) GameAdvert::instance->ShowPrivacyOptions();
}

void UI_Setting::OnClick_Licences_Btn() {
    // The browser build serves the same file beside the page (web/CMakeLists.txt).
    eng::open_url(eng::shipped_file_address(eng::Resources::root() / "Licences/ThirdPartyNotices.txt",
                                            "third-party-notices.txt"));
}

void UI_Setting::OnClick_Close_Btn() {
    UIManager::CloseUI(game_object(), true);
}
