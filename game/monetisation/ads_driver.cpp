/*
 * Turns the words of the ads driver command into calls on the running controller and its SDKs, and
 * reports their state as JSON. One registered handler branches on the subcommand; a wrong
 * argument, or an action that finds nothing to act on, raises DriverError so that a script
 * notices. Actions obtain their target through Controller, which insists on a controller with an
 * advertising SDK. The state can be read without either, and the state subcommand and the driver's
 * own state field share one function, so they agree.
 */
#include "game/monetisation/ads_driver.h"

#include <ostream>
#include <vector>

#include "engine/driver/driver.h"
#include "engine/platform/ads_sdk.h"
#include "engine/platform/consent_sdk.h"
#include "game/monetisation/game_advert.h"

namespace {

using Json = nlohmann::json;

// Vouches for the advertising SDK only; code that needs the consent SDK has to test it separately,
// as Consent does. The controller is looked up anew for each command, so no reference outlives a
// restart.
GameAdvert& Controller() {
    if (!GameAdvert::instance || !GameAdvert::instance->ads)
        throw eng::DriverError("ads: no advertising controller with an SDK is running");
    return *GameAdvert::instance;
}

// Accepts single formats only. The word "all" named in the message is handled by the fill and
// fail-show branch before it gets here.
eng::AdFormat ParseFormat(const std::string& s) {
    auto f = eng::parse_ad_format(s);
    if (!f)
        throw eng::DriverError("ads: unknown format '" + s +
                               "' (banner, interstitial, rewarded, app_open, or all)");
    return *f;
}

// An empty optional is a valid result here: it lifts a forced outcome. That is why an unknown word
// throws instead of returning nullopt.
std::optional<bool> ParseSwitch(const std::string& s) {
    if (s == "on") return true;
    if (s == "off") return false;
    if (s == "auto") return std::nullopt;
    throw eng::DriverError("ads: expected on, off or auto, got '" + s + "'");
}

// The switch has no default, so a compiler can warn about a new enumerator; the final return
// covers values outside the enumeration.
const char* ConsentName(eng::ConsentStatus s) {
    switch (s) {
        case eng::ConsentStatus::Unknown:
            return "unknown";
        case eng::ConsentStatus::NotRequired:
            return "not_required";
        case eng::ConsentStatus::Required:
            return "required";
        case eng::ConsentStatus::Obtained:
            return "obtained";
    }
    return "unknown";
}

// a[0] is the word "consent", a[1] the action and a[2] the kind of error. For "ads consent error
// form" that makes three arguments.
void Consent(const eng::Driver::Args& a) {
    GameAdvert& ga = Controller();
    if (!ga.consent) throw eng::DriverError("ads: no consent SDK");
    if (a.size() < 2) throw eng::DriverError("ads consent: expected accept, decline, reset or error");
    const std::string& what = a[1];
    if (what == "accept" || what == "decline") {
        // The comparison is the answer itself: true for accept, false for decline. A false result
        // means no form was waiting.
        if (!ga.consent->answer_form(what == "accept"))
            throw eng::DriverError("ads consent: no consent form on screen");
    } else if (what == "reset") {
        ga.consent->reset();
    } else if (what == "error") {
        // The kind is optional at this point only to reach the error below, which lists the
        // accepted words.
        const std::string kind = a.size() > 2 ? a[2] : "";
        if (kind == "update")
            ga.consent->force_update_error("simulated update error");
        else if (kind == "form")
            ga.consent->force_form_error("simulated form error");
        else if (kind == "none") {
            // The two forced errors are independent, so "none" has to lift both.
            ga.consent->force_update_error(std::nullopt);
            ga.consent->force_form_error(std::nullopt);
        } else
            throw eng::DriverError("ads consent error: expected update, form or none");
    } else {
        throw eng::DriverError("ads consent: expected accept, decline, reset or error, got '" + what + "'");
    }
}

}  // namespace

// The shape of the result tells what is running: null without a controller, and no "loaded",
// "nonPersonalised" or "onScreen" without an advertising SDK. A missing "consent" means no consent
// SDK. A null "onScreen" is different: the SDK is there but shows no full-screen advert.
Json AdsDriverState() {
    GameAdvert* ga = GameAdvert::instance;
    if (!ga) return nullptr;
    Json j;
    j["advertVar"] = ga->advertVar;
    j["advertOdds"] = ga->advertOdds;
    j["isIntersCool"] = ga->isIntersCool;
    j["intersCoolTime"] = ga->intersCoolTime;
    j["isLookAD"] = ga->isLookAD;
    j["lookTime"] = ga->lookTime;
    j["isShowingAd"] = ga->isShowingAd;
    j["failures"] = {{"interstitial", ga->intersLoodNum},
                     {"rewarded", ga->rewardedLoodNum},
                     {"app_open", ga->appOpenLoodNum}};
    j["overlay"] = ga->IsOverlayVisible();
    j["personalised"] = ga->IsPersonalised();
    if (eng::AdsSdk* sdk = ga->ads) {
        // The banner counts as loaded while it is on screen. For the others an id of 0 means none
        // is held, so it is tested before the SDK is asked.
        j["loaded"] = {{"banner", sdk->banner_on_screen() != 0},
                       {"interstitial", ga->interstitial && sdk->is_loaded(ga->interstitial)},
                       {"rewarded", ga->rewarded && sdk->is_loaded(ga->rewarded)},
                       {"app_open", ga->appOpenAd && sdk->is_loaded(ga->appOpenAd)}};
        // Which held adverts were requested without the player's data (a declined consent).
        auto npa = [sdk](eng::AdId id) {
            // Gives null when no advert is held or the SDK has no request for it, which keeps
            // "unknown" apart from false.
            const auto r = id ? sdk->request_of(id) : std::nullopt;
            return r ? Json(r->non_personalised) : Json(nullptr);
        };
        j["nonPersonalised"] = {{"banner", npa(ga->bannerView)},
                                {"interstitial", npa(ga->interstitial)},
                                {"rewarded", npa(ga->rewarded)},
                                {"app_open", npa(ga->appOpenAd)}};
        if (auto v = sdk->on_screen()) {
            // The SDK view holds non_personalised and the output turns it round, so true here
            // means the opposite of true under "nonPersonalised".
            j["onScreen"] = {{"format", std::string(eng::ad_format_name(v->format))},
                             {"countdown", v->countdown()},
                             {"closeVisible", v->close_visible},
                             {"rewardEarned", v->reward_earned},
                             {"personalised", !v->non_personalised}};
        } else {
            j["onScreen"] = nullptr;
        }
    }
    if (eng::ConsentSdk* c = ga->consent) {
        j["consent"] = {{"status", ConsentName(c->status())},
                        {"form", c->form_visible()},
                        {"canRequestAds", c->can_request_ads()}};
    }
    return j;
}

void RegisterMonetisationDriverCommands(eng::Driver& driver) {
    driver.add_command("ads", "SUBCOMMAND [ARG] [ARG]",
                       "force advert outcomes: fill|fail-show FORMAT|all on|off|auto, reward, close, click, "
                       "consent accept|decline|reset|error KIND, views on, state",
                       [](const eng::Driver::Args& a, std::ostream& out) {
                           // The subcommand counts as the first argument, so "ads fill rewarded
                           // off" arrives as three: fill, rewarded, off.
                           const std::string& sub = a[0];
                           if (sub == "fill" || sub == "fail-show") {
                               if (a.size() != 3)
                                   throw eng::DriverError("ads " + sub + ": expected FORMAT on|off|auto");
                               GameAdvert& ga = Controller();
                               // The switch and the formats are both parsed before the first force
                               // call, so a mistyped word leaves the SDK as it was.
                               const std::optional<bool> on = ParseSwitch(a[2]);
                               // "all" sets every format (a run that wants no adverts at all: `ads fill all
                               // off`).
                               std::vector<eng::AdFormat> formats;
                               // The cast relies on the formats being numbered from 0 without gaps
                               // up to ad_format_count.
                               if (a[1] == "all")
                                   for (int i = 0; i < eng::ad_format_count; ++i)
                                       formats.push_back(eng::AdFormat(i));
                               else
                                   formats.push_back(ParseFormat(a[1]));
                               for (eng::AdFormat f : formats) {
                                   if (sub == "fill")
                                       ga.ads->force_fill(f, on);
                                   else
                                       ga.ads->force_fail_show(f, on);
                               }
                           } else if (sub == "reward") {
                               if (!Controller().ads->earn_reward())
                                   throw eng::DriverError("ads reward: no rewarded advert to reward");
                           } else if (sub == "close") {
                               if (!Controller().ads->close())
                                   throw eng::DriverError("ads close: no advert open");
                           } else if (sub == "click") {
                               if (!Controller().ads->click())
                                   throw eng::DriverError("ads click: no advert on screen");
                           } else if (sub == "consent") {
                               Consent(a);
                           } else if (sub == "views") {
                               // There is no "off": once made, the views stay. Repeating the
                               // command is harmless, because CreateViews keeps the ones it has.
                               if (a.size() != 2 || a[1] != "on")
                                   throw eng::DriverError("ads views: expected on");
                               if (!Controller().CreateViews())
                                   throw eng::DriverError("ads views: the advert views cannot be made");
                           } else if (sub == "state") {
                               // dump without an indent keeps the state on a single line, which
                               // suits a script reading line by line.
                               out << AdsDriverState().dump() << '\n';
                           } else {
                               throw eng::DriverError("ads: unknown subcommand '" + sub + "'");
                           }
                       });
    // The callback builds the state at the time of each query, so it reflects the controller
    // running then.
    driver.add_state("ads", [] { return AdsDriverState(); });
}
