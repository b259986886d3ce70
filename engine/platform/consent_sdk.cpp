/*
 * Simulates a consent flow on a clock of its own. Requests do no work when called: post() queues a
 * callback with a due time, and update(), run by the frame hook or called directly, advances the
 * clock and runs what is due. An information update has to be delivered first, because it sets the
 * status that the form and the ad queries read. A shown form then holds its callback until
 * answer_form() stores the answer, saves it and queues the completion.
 */
#include "engine/platform/consent_sdk.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/settings.h"

namespace eng {

ConsentConfig ConsentConfig::from_settings(const Settings& s) {
    ConsentConfig c;
    c.required = s.get_bool("consent.required", c.required);
    c.update_seconds = std::max(0.0, s.get_double("consent.update_seconds", c.update_seconds));
    return c;
}

ConsentSdk::ConsentSdk(ConsentConfig config, std::filesystem::path file)
    : config_(config), file_(std::move(file)) {
    read_file();
}

ConsentSdk::~ConsentSdk() {
    detach();
}

void ConsentSdk::attach(App& app) {
    // Removing the old hook first keeps a second attach from advancing the clock twice per frame.
    detach();
    app_ = &app;
    hook_ = app.add_hook(Phase::Update, [this] { update(time().unscaled_delta); });
}

void ConsentSdk::detach() {
    if (app_ && hook_) app_->remove_hook(hook_);
    app_ = nullptr;
    hook_ = 0;
}

void ConsentSdk::read_file() {
    std::error_code ec;
    if (file_.empty() || !std::filesystem::exists(file_, ec)) return;
    std::ifstream in(file_, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    // With exceptions off, broken JSON gives a discarded value that is no object, so it falls
    // through to the set-aside step like a wrong answer does.
    const nlohmann::json j = nlohmann::json::parse(ss.str(), nullptr, false);
    if (j.is_object() && j.contains("answer") && j["answer"].is_string()) {
        const std::string a = j["answer"];
        if (a == "accepted" || a == "declined") {
            answer_ = a == "accepted";
            return;
        }
    }
    std::filesystem::path aside = file_;
    aside += ".bad";
    std::filesystem::rename(file_, aside, ec);
    log_error("consent: " + file_.string() + " holds no answer; set aside as " + aside.filename().string() +
              ", the form will be shown again");
}

void ConsentSdk::write_file() {
    if (file_.empty()) return;
    std::error_code ec;
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
    nlohmann::json j = nlohmann::json::object();
    if (answer_) j["answer"] = *answer_ ? "accepted" : "declined";
    // Write beside, then rename, so a crash never leaves half a file.
    std::filesystem::path tmp = file_;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << j.dump() << '\n';
        if (!out) {
            log_error("consent: cannot write " + tmp.string());
            return;
        }
    }
    std::filesystem::rename(tmp, file_, ec);
    if (ec) log_error("consent: cannot replace " + file_.string() + ": " + ec.message());
}

void ConsentSdk::post(double delay, std::function<void()> fn) {
    queue_.emplace_back(now_ + delay, std::move(fn));
}

void ConsentSdk::request_info_update(const ConsentRequest& request, Done done) {
    request_ = request;
    post(config_.update_seconds, [this, done = std::move(done)] {
        if (forced_update_error_) {
            // The exchange clears the forced error as it is read, so it hits one request; the
            // status keeps its old value.
            std::string e = *std::exchange(forced_update_error_, std::nullopt);
            if (done) done(e);
            return;
        }
        if (!config_.required)
            status_ = ConsentStatus::NotRequired;
        else
            status_ = answer_ ? ConsentStatus::Obtained : ConsentStatus::Required;
        if (done) done(std::nullopt);
    });
}

void ConsentSdk::load_and_show_form_if_required(Done done) {
    post(0, [this, done = std::move(done)] {
        if (forced_form_error_) {
            std::string e = *std::exchange(forced_form_error_, std::nullopt);
            if (done) done(e);
            return;
        }
        if (status_ != ConsentStatus::Required) {
            if (done) done(std::nullopt);
            return;
        }
        form_visible_ = true;
        form_done_ = done;
    });
}

bool ConsentSdk::can_request_ads() const {
    return status_ == ConsentStatus::NotRequired || status_ == ConsentStatus::Obtained;
}

bool ConsentSdk::personalised_ads() const {
    // A stored answer outranks the status: a decline blocks personalised adverts even where
    // consent is not required.
    if (answer_) return *answer_;
    return status_ == ConsentStatus::NotRequired;
}

void ConsentSdk::show_privacy_options_form(Done done) {
    post(0, [this, done = std::move(done)] {
        if (status_ == ConsentStatus::Unknown) {
            if (done) done(std::string("the consent information is not up to date"));
            return;
        }
        if (form_visible_) {
            if (done) done(std::string("a consent form is already on screen"));
            return;
        }
        form_visible_ = true;
        form_done_ = done;
    });
}

bool ConsentSdk::answer_form(bool accept) {
    if (!form_visible_) return false;
    form_visible_ = false;
    answer_ = accept;
    // NotRequired is kept, since an answer from the privacy form does not change whether consent
    // is needed.
    if (status_ != ConsentStatus::NotRequired) status_ = ConsentStatus::Obtained;
    write_file();
    post(0, [done = std::exchange(form_done_, nullptr)] {
        if (done) done(std::nullopt);
    });
    return true;
}

void ConsentSdk::reset() {
    answer_.reset();
    status_ = ConsentStatus::Unknown;
    std::error_code ec;
    if (!file_.empty()) std::filesystem::remove(file_, ec);
}

void ConsentSdk::update(double unscaled_dt) {
    now_ += std::max(0.0, unscaled_dt);
    std::vector<std::pair<double, std::function<void()>>> due, later;
    // Due entries leave the queue before any of them runs, because a callback may post again and
    // grow queue_; such a post waits for the next update even with delay 0. Posted at 1.0 with
    // delay 0.2, an entry is due at 1.2: a clock of 1.15 keeps it, 1.25 runs it. Entries due
    // together run in posting order.
    for (auto& p : queue_) (p.first <= now_ ? due : later).push_back(std::move(p));
    queue_ = std::move(later);
    for (auto& p : due) p.second();
}

}  // namespace eng
