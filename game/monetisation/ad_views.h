#pragma once
// What the player sees of the advertising and consent SDKs: the consent form, the house advert of a
// full-screen advert (poster, countdown, close button), the banner strip at the bottom of the screen and
// the page a tapped banner opens.
//
// The views sit on their own canvas above the game's (template "Prefabs/UI/Ads/AdViews"), made by the
// advertising controller under its own object. They keep no state of their own: every frame they read
// what the SDKs have on screen (form_visible, on_screen, banner_on_screen, banner_content_open) and show
// exactly that, so a driver command that closes or answers something is reflected on the next frame.
// Buttons talk to the SDKs as the player would: Accept / Decline answer the form, the close button taps
// the house advert's close (only once the SDK shows it), the poster and the banner report a click.
//
// Texts come from the language files; without them (no configuration loaded) the English ones below.
#include <string>

#include "engine/core/component.h"
#include "engine/platform/ads_sdk.h"

namespace eng {
class ConsentSdk;
class GameObject;
}  // namespace eng

class AdViews : public eng::Component {
public:
    static constexpr const char* kTemplate = "Prefabs/UI/Ads/AdViews";
    static constexpr int kSortingOrder = 500;    // above every panel of the game
    static constexpr float kBannerHeight = 150;  // the banner strip's height, reference pixels

    // The height the game's screens keep free at the bottom for the banner (reference pixels): the
    // strip's height while a banner is on screen or may come (GameAdvert::IsBannerExpected), else 0.
    static float ReservedHeight();

    // The SDKs to show; when unset, those of GameAdvert::instance.
    eng::AdsSdk* ads = nullptr;
    eng::ConsentSdk* consent = nullptr;

    // Widgets (children of the template, found at awake).
    eng::GameObject* m_Banner_Btn_Obj = nullptr;
    eng::GameObject* m_BannerSlot_Obj = nullptr;  // the empty strip while a banner may come (optional)
    eng::GameObject* m_House_Obj = nullptr;
    eng::GameObject* m_Play_Btn_Obj = nullptr;
    eng::GameObject* m_Countdown_Obj = nullptr;
    eng::GameObject* m_Countdown_Text = nullptr;
    eng::GameObject* m_Close_Btn_Obj = nullptr;
    eng::GameObject* m_Consent_Obj = nullptr;
    eng::GameObject* m_Accept_Btn_Obj = nullptr;
    eng::GameObject* m_Decline_Btn_Obj = nullptr;

    // The countdown line of a house advert: "Reward in 12 s" for a rewarded advert until it is earned,
    // then "Reward earned!"; "Close in 3 s" for the others until the close button shows, then nothing.
    // closeAfter is the format's time until the close button appears.
    static std::string CountdownText(const eng::HouseAdvertView& view, double closeAfter);
    // The text of a language key, or FALLBACK when no language is loaded or the key is missing.
    static std::string Txt(const std::string& key, const std::string& fallback);

    void OnClick_Accept_Btn();
    void OnClick_Decline_Btn();
    void OnClick_Close_Btn();
    void OnClick_Play_Btn();
    void OnClick_Banner_Btn();

protected:
    void awake() override;
    void late_update() override;

private:
    eng::AdsSdk* Ads() const;
    eng::ConsentSdk* Consent() const;
    void OnUpdate_Views();
};

// Creates the views' canvas under PARENT from the template; nullptr (and nothing created) when the
// interface toolkit is not registered or the template is missing.
AdViews* CreateAdViews(eng::GameObject* parent);
