#pragma once
// The advertising SDK, simulated: there is no advert network, so this SDK behaves like one.
//
// Banner, interstitial, rewarded and app-open adverts load after a latency and fill or fail at rates
// from the settings, decided by the SDK's own seeded generator when the load is asked for, so a headless
// run with the same seed and the same calls gives the same outcomes. A full-screen advert that is shown
// covers the screen with a "house advert" (a panel for a made-up game of our own) with a countdown and a
// close button that appears after a while; it is timed on unscaled time, because the game sets its time
// scale to 0 while an advert is up. A rewarded advert earns its reward when its countdown ends.
//
// Every event (loaded, failed to load, opened, impression, clicked, paid, reward earned, closed, failed
// to show) is queued and delivered on the main thread by update(), which attach() hooks into the frame;
// none is ever delivered from inside the call that caused it. Events of an advert destroyed before
// delivery are dropped. The driver forces outcomes through the force_* calls and earn_reward/close/click.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/random.h"
#include "engine/platform/analytics_ad_value.h"

namespace eng {

class Settings;

enum class AdFormat { Banner, Interstitial, Rewarded, AppOpen };
inline constexpr int ad_format_count = 4;

// "banner", "interstitial", "rewarded", "app_open".
std::string_view ad_format_name(AdFormat f);
// The names above ("app-open" too); nullopt otherwise.
std::optional<AdFormat> parse_ad_format(std::string_view name);

struct AdError {
    int code = 0;  // 3 no fill, 1 show refused, 2 show failed (simulated)
    std::string message;
};

// What an advert request asks for beyond its unit. A non-personalised request (the player declined
// consent) is still served, with an advert that uses no data of the player's; the advert, the view on
// screen and its paid reports carry the mark.
struct AdRequest {
    bool non_personalised = false;
};

struct AdReward {
    std::string type = "reward";
    int amount = 1;
};

// Callbacks of one advert; each may be empty.
struct AdListener {
    std::function<void()> loaded;
    std::function<void(const AdError&)> failed_to_load;
    std::function<void()> opened;  // full-screen content opened
    std::function<void()> impression;
    std::function<void()> clicked;
    std::function<void(const AdValue&)> paid;
    std::function<void()> closed;  // full-screen content closed
    std::function<void(const AdError&)> failed_to_show;
};

// The simulation's behaviour, per format where it differs.
struct AdSimConfig {
    double banner_retry_seconds = 30;  // a banner that failed to fill tries again after this
    double init_seconds = 0.3;         // SDK start-up until "initialisation complete"
    double load_seconds[ad_format_count] = {0.5, 1.0, 1.5, 0.8};
    double fill_rate[ad_format_count] = {1, 1, 1, 1};  // chance that a load fills
    double fail_show_rate[ad_format_count] = {0, 0, 0, 0};
    double house_seconds[ad_format_count] = {0, 5, 15, 5};  // countdown of the house advert
    double close_after[ad_format_count] = {0, 3, 15, 2};    // when the close button appears
    int64_t paid_min_micros = 500;                          // paid value range, [min, max)
    int64_t paid_max_micros = 20000;
    AdPrecision precision = AdPrecision::Estimated;

    // Reads "ads.simulation.*"; missing keys keep the defaults above, rates are clamped to [0, 1].
    static AdSimConfig from_settings(const Settings& s);
};

// What is wrong with the simulation's settings, one line a key: a value of the wrong kind or out of its
// range ("ads.simulation.fill_rate.banner must be a number from 0 to 1, got 7"). Empty when sound.
std::vector<std::string> check_ad_settings(const Settings& s);

using AdId = int;  // 0 is "none"

// The full-screen advert on screen, for drawing and the driver.
struct HouseAdvertView {
    AdId id = 0;
    AdFormat format = AdFormat::Interstitial;
    std::string unit;
    double elapsed = 0;   // unscaled seconds on screen
    double duration = 0;  // countdown length
    bool close_visible = false;
    bool reward_earned = false;
    bool non_personalised = false;
    double countdown() const { return elapsed < duration ? duration - elapsed : 0; }
};

class AdsSdk {
public:
    explicit AdsSdk(AdSimConfig config = {}, uint64_t seed = 1);
    ~AdsSdk();
    AdsSdk(const AdsSdk&) = delete;
    AdsSdk& operator=(const AdsSdk&) = delete;

    // Hooks update() into the app's frame (after component updates) with the unscaled frame time.
    void attach(App& app);
    void detach();

    // Starts the SDK; on_complete runs once it is ready. Adverts may be loaded before that.
    void initialize(std::function<void()> on_complete);
    bool is_initialized() const { return initialized_; }

    // Requests an advert for a unit; loaded or failed_to_load follows after the format's latency.
    // A banner that loads is put on screen at once (bottom, full width) and reports its impression.
    AdId load(AdFormat format, std::string unit_id, AdListener listener, AdRequest request = {});
    // Forgets the advert (takes it off screen quietly); its queued events are dropped.
    void destroy(AdId id);
    bool exists(AdId id) const { return ads_.count(id) != 0; }
    bool is_loaded(AdId id) const;
    // A loaded full-screen advert that was never shown, while no other full-screen advert is up.
    bool can_show(AdId id) const;
    // Shows a full-screen advert; on_reward (rewarded adverts) runs when the reward is earned. Whatever
    // the outcome, it is reported by events: opened, impression, paid ... closed, or failed_to_show.
    void show(AdId id, std::function<void(const AdReward&)> on_reward = {});
    void set_banner_visible(AdId id, bool visible);

    // Advances the house advert's timers and delivers every event that is due.
    void update(double unscaled_dt);

    std::optional<HouseAdvertView> on_screen() const;
    // The banner on screen (loaded and visible), or 0.
    AdId banner_on_screen() const;
    // The banner's full-screen content is open (the player tapped the banner); close() ends it.
    bool banner_content_open() const;
    std::optional<AdFormat> format_of(AdId id) const;
    // The request the advert was loaded with (nullopt for an unknown advert).
    std::optional<AdRequest> request_of(AdId id) const;

    // Forced outcomes (the automation driver). nullopt returns to the configured rate.
    void force_fill(AdFormat f, std::optional<bool> fill) { forced_fill_[int(f)] = fill; }
    void force_fail_show(AdFormat f, std::optional<bool> fail) { forced_fail_show_[int(f)] = fail; }
    // Earns the reward of the rewarded advert on screen, or reports it late for the rewarded advert that
    // just closed without it. False when there is no such advert or the reward was already earned.
    bool earn_reward();
    // Closes what is on screen: the full-screen advert (the close button, whether shown yet or not), or
    // the banner's opened content. False when nothing is open.
    bool close();
    // A tap on the advert on screen, or on the banner (which opens its full-screen content).
    bool click();
    // The player's tap on the close button: closes only once the button is visible.
    bool tap_close();

    AdSimConfig& config() { return config_; }
    int pending_events() const { return int(queue_.size()); }

private:
    enum class State { Loading, Loaded, FailedToLoad, Showing, Closed };
    struct Ad {
        AdFormat format;
        std::string unit;
        AdListener listener;
        AdRequest request;
        State state = State::Loading;
        bool visible = true;        // banners
        bool content_open = false;  // a banner's opened full-screen content
        std::function<void(const AdReward&)> on_reward;
    };
    struct Pending {
        double at;
        AdId id;  // 0: not tied to an advert
        std::function<void(Ad*)> fire;
    };
    void post(double delay, AdId id, std::function<void(Ad*)> fire);
    void begin_load(AdId id, AdFormat format);
    void post_paid(AdId id, AdFormat f);
    void finish_show(AdId id, Ad& ad);
    bool roll(double rate);

    AdSimConfig config_;
    Random rng_;
    std::map<AdId, std::shared_ptr<Ad>> ads_;  // shared: a handler may destroy its own advert
    std::vector<Pending> queue_;
    std::optional<bool> forced_fill_[ad_format_count];
    std::optional<bool> forced_fail_show_[ad_format_count];
    AdId next_id_ = 1;
    AdId showing_ = 0;    // full-screen advert on screen
    double elapsed_ = 0;  // its time on screen
    bool reward_earned_ = false;
    std::function<void(const AdReward&)> late_reward_;  // a closed rewarded advert's unearned reward
    double now_ = 0;                                    // the SDK's unscaled clock
    bool initialized_ = false;
    bool initializing_ = false;
    App* app_ = nullptr;
    App::HookId hook_ = 0;
};

}  // namespace eng
