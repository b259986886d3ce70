/*
 * Mirrors the state of the advertising and consent SDKs onto the widgets of a template. awake
 * finds the widgets and wires the buttons; from then on late_update polls both SDKs and switches
 * the widgets to match. The button handlers pass a tap on to an SDK and, except for the poster's,
 * refresh at once instead of waiting for the next frame. The small widget helpers skip null
 * objects, so a widget absent from the template is simply not driven.
 */
#include "game/monetisation/ad_views.h"

#include <cmath>

#include "engine/assets/template.h"
#include "engine/core/game_object.h"
#include "engine/platform/consent_sdk.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "game/data/ui_config.h"
#include "game/monetisation/game_advert.h"

namespace {

// An unchanged state is not written again, which matters because this runs every frame.
void SetActive(eng::GameObject* obj, bool on) {
    if (obj && obj->active_self() != on) obj->set_active(on);
}

// The object's own text is preferred to one on its children, and it is set only when the words
// differ.
void SetText(eng::GameObject* obj, const std::string& text) {
    if (!obj) return;
    eng::Text* t = obj->get_component<eng::Text>();
    if (!t) t = obj->get_component_in_children<eng::Text>(true);
    if (t && t->text() != text) t->set_text(text);
}

void OnClick(eng::GameObject* obj, std::function<void()> fn) {
    if (!obj) return;
    if (auto* b = obj->get_component<eng::Button>()) b->on_click.add_listener(std::move(fn));
}

// "{0}" in PATTERN replaced by VALUE.
std::string Format(std::string pattern, const std::string& value) {
    // Only the first "{0}" is replaced; a pattern without one comes back unchanged.
    const auto at = pattern.find("{0}");
    if (at != std::string::npos) pattern.replace(at, 3, value);
    return pattern;
}

// Rounds up, so 2.1 s reads 3 and 0 appears only when the time is used up. The 1e-9 absorbs
// floating-point residue: 3.0000000001 reads 3, not 4. Negative times read 0.
std::string WholeSeconds(double s) {
    return std::to_string(static_cast<int>(std::ceil(std::max(0.0, s) - 1e-9)));
}

}  // namespace

std::string AdViews::Txt(const std::string& key, const std::string& fallback) {
    std::string t = UI_Config::GetTxt(key);
    return t.empty() ? fallback : t;
}

std::string AdViews::CountdownText(const eng::HouseAdvertView& v, double closeAfter) {
    if (v.format == eng::AdFormat::Rewarded) {
        if (v.reward_earned) return Txt("txt_ads_reward_earned", "Reward earned!");
        return Format(Txt("txt_ads_reward_in", "Reward in {0} s"), WholeSeconds(v.countdown()));
    }
    if (v.close_visible) return {};
    // With closeAfter 5 and 2.3 s elapsed, 2.7 s remain and the line says 3.
    return Format(Txt("txt_ads_close_in", "Close in {0} s"), WholeSeconds(closeAfter - v.elapsed));
}

float AdViews::ReservedHeight() {
    const GameAdvert* ga = GameAdvert::instance;
    return ga && ga->IsBannerExpected() ? kBannerHeight : 0;
}

AdViews* CreateAdViews(eng::GameObject* parent) {
    if (!eng::ComponentRegistry::has("Canvas") || !eng::Templates::exists(AdViews::kTemplate)) return nullptr;
    eng::GameObject* obj = eng::Templates::instantiate(AdViews::kTemplate, parent);
    return obj ? obj->add_component<AdViews>() : nullptr;
}

void AdViews::awake() {
    eng::GameObject* root = game_object();
    auto find = [root](const char* path) { return root->find(path); };
    m_Banner_Btn_Obj = find("m_Banner_Btn_Obj");
    m_BannerSlot_Obj = find("m_BannerSlot_Obj");
    m_House_Obj = find("m_House_Obj");
    m_Play_Btn_Obj = find("m_House_Obj/m_Play_Btn_Obj");
    m_Countdown_Obj = find("m_House_Obj/m_Countdown_Obj");
    m_Countdown_Text = find("m_House_Obj/m_Countdown_Obj/m_Countdown_Text");
    m_Close_Btn_Obj = find("m_House_Obj/m_Close_Btn_Obj");
    m_Consent_Obj = find("m_Consent_Obj");
    m_Accept_Btn_Obj = find("m_Consent_Obj/m_Card_Obj/m_Accept_Btn_Obj");
    m_Decline_Btn_Obj = find("m_Consent_Obj/m_Card_Obj/m_Decline_Btn_Obj");
    OnClick(m_Accept_Btn_Obj, [this] { OnClick_Accept_Btn(); });
    OnClick(m_Decline_Btn_Obj, [this] { OnClick_Decline_Btn(); });
    OnClick(m_Close_Btn_Obj, [this] { OnClick_Close_Btn(); });
    OnClick(m_Play_Btn_Obj, [this] { OnClick_Play_Btn(); });
    OnClick(m_Banner_Btn_Obj, [this] { OnClick_Banner_Btn(); });
    // Refreshing here replaces the template's own visibility before the first late_update.
    OnUpdate_Views();
}

// Looked up on each call instead of being kept, so the views follow a controller that is replaced
// or goes away.
eng::AdsSdk* AdViews::Ads() const {
    if (ads) return ads;
    return GameAdvert::instance ? GameAdvert::instance->ads : nullptr;
}

eng::ConsentSdk* AdViews::Consent() const {
    if (consent) return consent;
    return GameAdvert::instance ? GameAdvert::instance->consent : nullptr;
}

void AdViews::late_update() {
    OnUpdate_Views();
}

void AdViews::OnUpdate_Views() {
    eng::AdsSdk* sdk = Ads();
    eng::ConsentSdk* form = Consent();
    const auto house = sdk ? sdk->on_screen() : std::nullopt;
    // The house panel serves two purposes. A full-screen advert has first claim on it; the
    // banner's page gets it only when no such advert is on screen.
    const bool bannerPage = sdk && !house && sdk->banner_content_open();

    SetActive(m_Consent_Obj, form && form->form_visible());
    const bool banner = sdk && sdk->banner_on_screen() != 0;
    SetActive(m_Banner_Btn_Obj, banner);
    // The slot and the banner exclude each other: the slot fills the reserved strip only until a
    // banner is there.
    SetActive(m_BannerSlot_Obj, !banner && ReservedHeight() > 0);
    SetActive(m_House_Obj, house || bannerPage);
    if (house) {
        const std::string line = CountdownText(*house, sdk->config().close_after[int(house->format)]);
        // An empty line hides the whole countdown box, not just its text.
        SetActive(m_Countdown_Obj, !line.empty());
        SetText(m_Countdown_Text, line);
        SetActive(m_Close_Btn_Obj, house->close_visible);
    } else if (bannerPage) {
        // The banner's page closes at once: there is no countdown to sit through.
        SetActive(m_Countdown_Obj, false);
        SetActive(m_Close_Btn_Obj, true);
    }
}

void AdViews::OnClick_Accept_Btn() {
    if (eng::ConsentSdk* c = Consent()) c->answer_form(true);
    OnUpdate_Views();
}

void AdViews::OnClick_Decline_Btn() {
    if (eng::ConsentSdk* c = Consent()) c->answer_form(false);
    OnUpdate_Views();
}

void AdViews::OnClick_Close_Btn() {
    eng::AdsSdk* sdk = Ads();
    if (!sdk) return;
    // A full-screen advert gets the player's tap, which the SDK may refuse, whereas the banner's
    // page is closed directly.
    if (sdk->on_screen())
        sdk->tap_close();
    else if (sdk->banner_content_open())
        sdk->close();
    OnUpdate_Views();
}

void AdViews::OnClick_Play_Btn() {
    // On the banner's page the tap has been counted already.
    if (eng::AdsSdk* sdk = Ads(); sdk && sdk->on_screen()) sdk->click();
}

void AdViews::OnClick_Banner_Btn() {
    // click names no target, so a banner tap is dropped while a full-screen advert is up;
    // otherwise it could count for that advert.
    if (eng::AdsSdk* sdk = Ads(); sdk && !sdk->on_screen()) sdk->click();
    OnUpdate_Views();
}
