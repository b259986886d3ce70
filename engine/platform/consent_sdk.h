#pragma once
// The user-consent SDK, simulated.
//
// The game asks it to update the consent information, then to load and show the consent form if one is
// required, then whether adverts may be requested. The form is the SDK's own: it stays on screen until
// the player answers (accept or decline; the driver answers with `ads consent ...`). The answer is kept
// in the SDK's own file in the data directory, not in the game's preferences, so it survives restarts
// and a wipe of the game's data; once answered, no form is required again.
//
// The answer decides whether adverts may be personalised, not whether there are adverts: once answered
// (accept or decline) adverts may be requested, personalised only after an accept. When consent is not
// required (settings "consent.required": false) adverts are allowed without a form. The privacy options
// form (show_privacy_options_form) asks again; its answer replaces the stored one.
//
// Completions are queued and delivered by update() (hooked into the frame by attach()), never from
// inside the call that asked. A file that cannot be read as an answer is reported, set aside (renamed
// to *.bad) and treated as no answer.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/app.h"

namespace eng {

class Settings;

enum class ConsentStatus { Unknown, NotRequired, Required, Obtained };

struct ConsentRequest {
    bool tag_under_age_of_consent = false;
};

struct ConsentConfig {
    bool required = true;                                   // the player is where a consent form is needed
    double update_seconds = 0.2;                            // latency of the information update
    static ConsentConfig from_settings(const Settings& s);  // "consent.*"
};

class ConsentSdk {
public:
    // Done callbacks get nullopt on success, else the error text.
    using Done = std::function<void(const std::optional<std::string>& error)>;

    // file: the SDK's answer file (empty: memory only).
    explicit ConsentSdk(ConsentConfig config = {}, std::filesystem::path file = {});
    ~ConsentSdk();
    ConsentSdk(const ConsentSdk&) = delete;
    ConsentSdk& operator=(const ConsentSdk&) = delete;

    void attach(App& app);
    void detach();

    void request_info_update(const ConsentRequest& request, Done done);
    // Shows the form when the status is Required (done runs once the player answered); else done runs
    // at once (on the next update).
    void load_and_show_form_if_required(Done done);
    // Adverts may be requested: the question is answered, or no form is needed here.
    bool can_request_ads() const;
    // Adverts may use the player's data: accepted, or no form needed and none declined.
    bool personalised_ads() const;
    // Shows the form again (the settings panel's privacy choices) once the consent information is up to
    // date; done runs after the player answered. Fails (done gets the error) before the first update or
    // while a form is on screen.
    void show_privacy_options_form(Done done);
    ConsentStatus status() const { return status_; }
    bool form_visible() const { return form_visible_; }
    // The stored answer: true accepted, false declined, nullopt none.
    std::optional<bool> answer() const { return answer_; }
    const ConsentRequest& last_request() const { return request_; }

    // The player's answer on the form. False when no form is on screen.
    bool answer_form(bool accept);
    // Forgets the stored answer (privacy options reset); the next update requires the form again.
    void reset();
    // Forced errors for the next update / form (the driver); nullopt clears.
    void force_update_error(std::optional<std::string> e) { forced_update_error_ = std::move(e); }
    void force_form_error(std::optional<std::string> e) { forced_form_error_ = std::move(e); }

    void update(double unscaled_dt);
    const std::filesystem::path& file() const { return file_; }

private:
    void post(double delay, std::function<void()> fn);
    void read_file();
    void write_file();

    ConsentConfig config_;
    std::filesystem::path file_;
    std::optional<bool> answer_;
    ConsentStatus status_ = ConsentStatus::Unknown;
    ConsentRequest request_;
    bool form_visible_ = false;
    Done form_done_;
    std::optional<std::string> forced_update_error_, forced_form_error_;
    std::vector<std::pair<double, std::function<void()>>> queue_;
    double now_ = 0;
    App* app_ = nullptr;
    App::HookId hook_ = 0;
};

}  // namespace eng
