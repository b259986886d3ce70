/*
 * Simulates an advert SDK in process: adverts load, show, pay and close on timers. Calls such as
 * load, show and close change state and queue callbacks through post; update advances now_ and
 * fires what is due, so listeners, completion callbacks and rewards run only from there. Until
 * attach hooks update into an App, or something else calls it, nothing is delivered. Load and show
 * outcomes come from the configured rates and rng_ unless forced. A single full-screen advert can
 * be up at a time: showing_ holds its id, 0 meaning none, and elapsed_ and reward_earned_ belong
 * to it.
 */
#include "engine/platform/ads_sdk.h"

#include <algorithm>
#include <sstream>

#include "engine/core/time.h"
#include "engine/platform/settings.h"

namespace eng {
namespace {

// Indexed by the integer value of AdFormat, so the order must match the enum. The same strings end
// the per-format settings keys, so renaming one changes which setting is read.
constexpr const char* format_keys[ad_format_count] = {"banner", "interstitial", "rewarded", "app_open"};

double clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}

}  // namespace

std::string_view ad_format_name(AdFormat f) {
    return format_keys[int(f)];
}

std::optional<AdFormat> parse_ad_format(std::string_view name) {
    // The hyphenated spelling is accepted as input only; ad_format_name gives the underscore form.
    if (name == "app-open") return AdFormat::AppOpen;
    for (int i = 0; i < ad_format_count; ++i)
        if (name == format_keys[i]) return AdFormat(i);
    return std::nullopt;
}

// Pulls out-of-range values into range instead of rejecting them: a fill rate of 1.5 becomes 1.
// check_ad_settings is the place that reports them.
AdSimConfig AdSimConfig::from_settings(const Settings& s) {
    AdSimConfig c;
    const std::string base = "ads.simulation.";
    c.init_seconds = std::max(0.0, s.get_double(base + "init_seconds", c.init_seconds));
    // The floor keeps a banner that gets no fill from queuing a retry with no delay, update after
    // update.
    c.banner_retry_seconds =
        std::max(0.1, s.get_double(base + "banner_retry_seconds", c.banner_retry_seconds));
    for (int i = 0; i < ad_format_count; ++i) {
        const std::string k = format_keys[i];
        c.load_seconds[i] = std::max(0.0, s.get_double(base + "load_seconds." + k, c.load_seconds[i]));
        c.fill_rate[i] = clamp01(s.get_double(base + "fill_rate." + k, c.fill_rate[i]));
        c.fail_show_rate[i] = clamp01(s.get_double(base + "fail_show_rate." + k, c.fail_show_rate[i]));
        c.house_seconds[i] =
            std::max(0.0, s.get_double(base + "house_advert.seconds." + k, c.house_seconds[i]));
        c.close_after[i] =
            std::max(0.0, s.get_double(base + "house_advert.close_after." + k, c.close_after[i]));
    }
    c.paid_min_micros = std::max(0LL, s.get_int(base + "paid.min_micros", c.paid_min_micros));
    // The maximum is raised to the minimum when it is lower: a minimum of 500 with a maximum of
    // 200 gives 500 for both, and post_paid then uses that fixed value.
    c.paid_max_micros =
        std::max<long long>(c.paid_min_micros, s.get_int(base + "paid.max_micros", c.paid_max_micros));
    // A name that matches none of the values leaves the default precision in place.
    const std::string precision = s.get_string(base + "paid.precision", "");
    for (AdPrecision p :
         {AdPrecision::Unknown, AdPrecision::Estimated, AdPrecision::PublisherProvided, AdPrecision::Precise})
        if (precision == ad_precision_name(p)) c.precision = p;
    return c;
}

// Collects every problem instead of stopping at the first, and changes nothing. An absent key is
// not a problem.
std::vector<std::string> check_ad_settings(const Settings& s) {
    std::vector<std::string> problems;
    auto range = [&](const std::string& key, double min, double max) {
        const nlohmann::json* j = s.value(key);
        if (!j) return;
        std::ostringstream msg;
        msg << key << " must be a number from " << min << " to " << max << ", got " << j->dump();
        // The type test must come first, because converting a non-number to double throws.
        if (!j->is_number() || j->get<double>() < min || j->get<double>() > max)
            problems.push_back(msg.str());
    };
    const std::string base = "ads.simulation.";
    range(base + "init_seconds", 0, 60);
    range(base + "banner_retry_seconds", 0.1, 3600);
    for (int i = 0; i < ad_format_count; ++i) {
        const std::string k = format_keys[i];
        range(base + "load_seconds." + k, 0, 60);
        range(base + "fill_rate." + k, 0, 1);
        range(base + "fail_show_rate." + k, 0, 1);
        range(base + "house_advert.seconds." + k, 0, 600);
        range(base + "house_advert.close_after." + k, 0, 600);
    }
    range(base + "paid.min_micros", 0, 1e9);
    range(base + "paid.max_micros", 0, 1e9);
    const nlohmann::json *lo = s.value(base + "paid.min_micros"), *hi = s.value(base + "paid.max_micros");
    // The pair is compared only when both are numbers; a wrong type has already been reported by
    // range.
    if (lo && hi && lo->is_number() && hi->is_number() && hi->get<double>() < lo->get<double>())
        problems.push_back(base + "paid.max_micros must not be below paid.min_micros");
    if (const nlohmann::json* p = s.value(base + "paid.precision")) {
        bool known = false;
        for (AdPrecision v : {AdPrecision::Unknown, AdPrecision::Estimated, AdPrecision::PublisherProvided,
                              AdPrecision::Precise})
            known = known || (p->is_string() && p->get<std::string>() == ad_precision_name(v));
        if (!known)
            problems.push_back(
                base + "paid.precision must be one of Unknown, Estimated, PublisherProvided, Precise, got " +
                p->dump());
    }
    return problems;
}

AdsSdk::AdsSdk(AdSimConfig config, uint64_t seed) : config_(config), rng_(seed) {}

// The hook captures this, so it must be removed before the object goes away.
AdsSdk::~AdsSdk() {
    detach();
}

void AdsSdk::attach(App& app) {
    // Dropping any earlier hook first keeps a second attach from running update twice a frame,
    // which would double the speed of the simulated clock.
    detach();
    app_ = &app;
    hook_ = app.add_hook(Phase::Update, [this] { update(time().unscaled_delta); });
}

// Can be called repeatedly, since both fields are reset. The App is held by plain pointer and must
// still exist here if it was attached.
void AdsSdk::detach() {
    if (app_ && hook_) app_->remove_hook(hook_);
    app_ = nullptr;
    hook_ = 0;
}

// An id of 0 marks an event tied to no advert, which fires with a null pointer. Any other event is
// dropped if its advert is gone when it falls due. A delay of 0 still waits for update.
void AdsSdk::post(double delay, AdId id, std::function<void(Ad*)> fire) {
    queue_.push_back({now_ + delay, id, std::move(fire)});
}

// Certain outcomes return without drawing from rng_, so moving a rate to or from 0 or 1 shifts the
// random results that follow for the same seed.
bool AdsSdk::roll(double rate) {
    if (rate >= 1) return true;
    if (rate <= 0) return false;
    return rng_.range(0.0f, 1.0f) < rate;
}

void AdsSdk::initialize(std::function<void()> on_complete) {
    if (initialized_ || initializing_) {
        // A second call only reports completion again, as a real SDK does.
        post(initialized_ ? 0 : config_.init_seconds, 0, [fn = std::move(on_complete)](Ad*) {
            if (fn) fn();
        });
        return;
    }
    initializing_ = true;
    // The flags change before the callback runs, so the callback already sees the SDK as
    // initialised.
    post(config_.init_seconds, 0, [this, fn = std::move(on_complete)](Ad*) {
        initialized_ = true;
        initializing_ = false;
        if (fn) fn();
    });
}

// The outcome is only queued here, so the caller has the id before any listener can run.
AdId AdsSdk::load(AdFormat format, std::string unit_id, AdListener listener, AdRequest request) {
    const AdId id = next_id_++;
    auto& slot = ads_[id];
    slot = std::make_shared<Ad>();
    Ad& ad = *slot;
    ad.format = format;
    ad.unit = std::move(unit_id);
    ad.listener = std::move(listener);
    ad.request = request;
    begin_load(id, format);
    return id;
}

void AdsSdk::begin_load(AdId id, AdFormat format) {
    const int f = int(format);
    // The outcome is fixed when the load starts, not when it is delivered. A forced result skips
    // the random draw.
    const bool fills = forced_fill_[f] ? *forced_fill_[f] : roll(config_.fill_rate[f]);
    post(config_.load_seconds[f], id, [this, id, fills](Ad* a) {
        if (!fills) {
            a->state = State::FailedToLoad;
            // A banner view keeps trying by itself, as real banner views refresh.
            if (a->format == AdFormat::Banner) {
                // State and retry are set before the listener is told, so a handler that destroys
                // the banner also cancels the retry: its id is no longer found when it falls due.
                a->state = State::Loading;
                post(config_.banner_retry_seconds, id, [this, id](Ad* b) { begin_load(id, b->format); });
            }
            if (a->listener.failed_to_load) a->listener.failed_to_load({3, "No fill."});
            return;
        }
        a->state = State::Loaded;
        if (a->listener.loaded) a->listener.loaded();
        // Banners count their impression and payment on loading, whereas full-screen adverts do so
        // in show. If the loaded handler destroyed the banner, these events are dropped.
        if (a->format == AdFormat::Banner) {
            post(0, id, [](Ad* b) {
                if (b->listener.impression) b->listener.impression();
            });
            post_paid(id, AdFormat::Banner);
        }
    });
}

void AdsSdk::post_paid(AdId id, AdFormat f) {
    (void)f;
    // The generator is asked for an int, so the 64-bit settings are capped to that range first.
    // Equal bounds give a fixed value without a draw.
    const int lo = int(std::min<int64_t>(config_.paid_min_micros, INT32_MAX - 1));
    const int hi = int(std::min<int64_t>(config_.paid_max_micros, INT32_MAX));
    AdValue value;
    value.micros = hi > lo ? rng_.range(lo, hi) : lo;
    value.precision = config_.precision;
    // The amount is drawn now, but the personalisation flag is copied from the advert's request on
    // delivery, hence the mutable lambda.
    post(0, id, [value](Ad* a) mutable {
        value.non_personalised = a->request.non_personalised;
        if (a->listener.paid) a->listener.paid(value);
    });
}

// Destroying the advert on screen frees the screen without a closed event, and its queued events
// are dropped because update no longer finds the id.
void AdsSdk::destroy(AdId id) {
    if (id == showing_) {
        showing_ = 0;
        elapsed_ = 0;
    }
    ads_.erase(id);
}

bool AdsSdk::is_loaded(AdId id) const {
    auto it = ads_.find(id);
    return it != ads_.end() && it->second->state == State::Loaded;
}

bool AdsSdk::can_show(AdId id) const {
    auto it = ads_.find(id);
    return it != ads_.end() && it->second->format != AdFormat::Banner && it->second->state == State::Loaded &&
           showing_ == 0;
}

void AdsSdk::show(AdId id, std::function<void(const AdReward&)> on_reward) {
    auto it = ads_.find(id);
    if (it == ads_.end()) return;  // nobody to tell
    Ad& ad = *it->second;
    // Failures are queued too, so show never calls the listener before it returns.
    auto fail = [&](int code, std::string msg) {
        post(0, id, [code, msg = std::move(msg)](Ad* a) {
            if (a->listener.failed_to_show) a->listener.failed_to_show({code, msg});
        });
    };
    // A refusal leaves the state alone, so a loaded advert turned away because another is up can
    // be shown later.
    if (!can_show(id)) {
        fail(1, ad.state == State::Loaded ? "Another advert is on screen." : "The advert is not ready.");
        return;
    }
    const int f = int(ad.format);
    const bool fails = forced_fail_show_[f] ? *forced_fail_show_[f] : roll(config_.fail_show_rate[f]);
    if (fails) {
        ad.state = State::Closed;  // a full-screen advert is used up by a failed show as well
        fail(2, "The advert failed to show.");
        return;
    }
    ad.state = State::Showing;
    ad.on_reward = std::move(on_reward);
    // Starting a new show gives up any reward still unclaimed from an earlier advert.
    late_reward_ = nullptr;
    showing_ = id;
    elapsed_ = 0;
    reward_earned_ = false;
    // All three events share one due time and update keeps queue order, so the listener hears
    // opened, then impression, then paid.
    post(0, id, [](Ad* a) {
        if (a->listener.opened) a->listener.opened();
    });
    post(0, id, [](Ad* a) {
        if (a->listener.impression) a->listener.impression();
    });
    post_paid(id, ad.format);
}

void AdsSdk::finish_show(AdId id, Ad& ad) {
    ad.state = State::Closed;
    // Keeps the callback only for a rewarded advert closed before its reward; in other cases it is
    // cleared, so earn_reward finds nothing to pay.
    late_reward_ = ad.format == AdFormat::Rewarded && !reward_earned_ ? ad.on_reward : nullptr;
    showing_ = 0;
    elapsed_ = 0;
    post(0, id, [](Ad* a) {
        if (a->listener.closed) a->listener.closed();
    });
}

void AdsSdk::set_banner_visible(AdId id, bool visible) {
    auto it = ads_.find(id);
    if (it != ads_.end() && it->second->format == AdFormat::Banner) it->second->visible = visible;
}

void AdsSdk::update(double unscaled_dt) {
    // A negative delta counts as zero, so the clock never runs backwards.
    now_ += std::max(0.0, unscaled_dt);
    if (showing_) {
        elapsed_ += std::max(0.0, unscaled_dt);
        auto it = ads_.find(showing_);
        // This runs before the queue is split, so a reward earned now has a due time of now_ and
        // goes out in this same update.
        if (it != ads_.end() && it->second->format == AdFormat::Rewarded && !reward_earned_ &&
            elapsed_ >= config_.house_seconds[int(AdFormat::Rewarded)])
            earn_reward();
    }
    // Deliver what is due, oldest first. Events posted by a handler wait for the next update, so one
    // handler never runs inside another.
    std::vector<Pending> due;
    std::vector<Pending> later;
    // Order follows posting, not due time: if A is posted with a delay of 2 and then B with 1, and
    // one long frame covers both, A fires first.
    for (Pending& p : queue_) (p.at <= now_ ? due : later).push_back(std::move(p));
    queue_ = std::move(later);
    for (Pending& p : due) {
        if (p.id == 0) {
            p.fire(nullptr);
            continue;
        }
        // Looked up at delivery, because an earlier handler in this loop may have destroyed the
        // advert.
        auto it = ads_.find(p.id);
        if (it == ads_.end()) continue;         // destroyed before delivery
        std::shared_ptr<Ad> keep = it->second;  // alive even if the handler destroys it
        p.fire(keep.get());
    }
}

std::optional<HouseAdvertView> AdsSdk::on_screen() const {
    if (!showing_) return std::nullopt;
    auto it = ads_.find(showing_);
    if (it == ads_.end()) return std::nullopt;
    HouseAdvertView v;
    v.id = showing_;
    v.format = it->second->format;
    v.unit = it->second->unit;
    v.elapsed = elapsed_;
    v.duration = config_.house_seconds[int(v.format)];
    v.close_visible = elapsed_ >= config_.close_after[int(v.format)];
    v.reward_earned = reward_earned_;
    v.non_personalised = it->second->request.non_personalised;
    return v;
}

bool AdsSdk::banner_content_open() const {
    for (const auto& [id, ad] : ads_)
        if (ad->format == AdFormat::Banner && ad->content_open) return true;
    return false;
}

// Returns 0 when no loaded banner is visible.
AdId AdsSdk::banner_on_screen() const {
    for (const auto& [id, ad] : ads_)
        if (ad->format == AdFormat::Banner && ad->state == State::Loaded && ad->visible) return id;
    return 0;
}

std::optional<AdFormat> AdsSdk::format_of(AdId id) const {
    auto it = ads_.find(id);
    if (it == ads_.end()) return std::nullopt;
    return it->second->format;
}

std::optional<AdRequest> AdsSdk::request_of(AdId id) const {
    auto it = ads_.find(id);
    if (it == ads_.end()) return std::nullopt;
    return it->second->request;
}

bool AdsSdk::earn_reward() {
    // The rewarded advert on screen, or one that closed without its reward: the report then arrives
    // late, after the close, which real networks also do. The callback outlives the advert object.
    std::function<void(const AdReward&)>* target = nullptr;
    auto it = ads_.find(showing_);
    // The advert on screen takes precedence over a late reward, and pays at most once per show.
    if (it != ads_.end() && it->second->format == AdFormat::Rewarded) {
        if (reward_earned_) return false;
        reward_earned_ = true;
        target = &it->second->on_reward;
    } else if (late_reward_) {
        target = &late_reward_;
    }
    if (!target || !*target) return false;
    // The callback is copied and posted under id 0, so it still arrives if the advert is destroyed
    // first.
    post(0, 0, [fn = *target](Ad*) { fn(AdReward{}); });
    late_reward_ = nullptr;
    return true;
}

// Closes one thing per call: the full-screen advert if there is one, otherwise the content opened
// from a banner. That banner stays loaded.
bool AdsSdk::close() {
    if (showing_) {
        auto it = ads_.find(showing_);
        if (it != ads_.end()) finish_show(showing_, *it->second);
        showing_ = 0;
        return true;
    }
    for (auto& [id, ad] : ads_)
        if (ad->format == AdFormat::Banner && ad->content_open) {
            ad->content_open = false;
            post(0, id, [](Ad* a) {
                if (a->listener.closed) a->listener.closed();
            });
            return true;
        }
    return false;
}

// Unlike close, this respects the delay before the close button appears, and it does not close
// content opened from a banner, since on_screen covers only full-screen adverts.
bool AdsSdk::tap_close() {
    auto v = on_screen();
    if (!v || !v->close_visible) return false;
    return close();
}

bool AdsSdk::click() {
    AdId target = showing_ ? showing_ : banner_on_screen();
    auto it = ads_.find(target);
    if (it == ads_.end()) return false;
    post(0, target, [](Ad* a) {
        if (a->listener.clicked) a->listener.clicked();
    });
    // Clicked is queued before opened, and a second click while the content is open reports only
    // clicked. Full-screen adverts had their opened event in show.
    if (it->second->format == AdFormat::Banner && !it->second->content_open) {
        it->second->content_open = true;
        post(0, target, [](Ad* a) {
            if (a->listener.opened) a->listener.opened();
        });
    }
    return true;
}

}  // namespace eng
