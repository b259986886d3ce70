// UI_Config's presentation services: time and number texts, sounds, music switches and haptics. The
// language table is data (game/data/ui_config_lang.cpp); the interface ray cast (GetClickUIObject) lives in
// text_node.cpp beside the label components.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/haptics.h"
#include "game/data/ui_config.h"
#include "game/data/user_data.h"

namespace {

// "{0:D2}": at least two digits, the minus sign before them.
std::string d2(int v) {
    // The longest result, "-2147483648", needs 12 bytes with its terminator. Widening before llabs
    // gives the lowest int a positive counterpart, and the sign is written apart so that -5
    // becomes "-05", not "-5".
    char buf[16];
    std::snprintf(buf, sizeof buf, v < 0 ? "-%02lld" : "%02lld", std::llabs(static_cast<long long>(v)));
    return buf;
}

// Invariant "N2": thousands grouped with ",", exactly two decimals after ".".
std::string group_thousands_2(double num) {
    // The largest double prints as 309 digits, and a sign, a point, two decimals and the
    // terminator still fit.
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.2f", num);
    std::string s = buf;
    std::string sign;
    // The sign comes off first so that the grouping below counts digits alone; otherwise -123
    // would become "-,123".
    if (!s.empty() && s[0] == '-') {
        sign = "-";
        s.erase(0, 1);
    }
    const size_t dot = s.find('.');
    if (dot == std::string::npos) return sign + s;  // inf, nan
    const std::string whole = s.substr(0, dot);
    std::string grouped;
    for (size_t i = 0; i < whole.size(); ++i) {
        // A comma goes in where the digits still to come are a multiple of three: "1234567" gets
        // one before the 2 and one before the 5.
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
        grouped += whole[i];
    }
    return sign + grouped + s.substr(dot);
}

void play_haptic(eng::HapticPattern p) {
    // The player's vibration switch is checked here, so direct calls to the PlayShake_ methods
    // obey it too.
    if (UserData::IsOpenShake()) eng::haptics().play(p);
}

}  // namespace

// ---- Time and number texts ----

std::string UI_Config::GetTimeText_Minute(float t) {
    // Both casts drop fractions, and minutes do not roll over into hours: 125.9 gives "02:05" and
    // 3725 gives "62:05".
    const int m = static_cast<int>(t / 60.0f);
    const int s = static_cast<int>(t - static_cast<float>(m) * 60.0f);
    return d2(m) + ":" + d2(s);
}

std::string UI_Config::GetTimeText_Hour(float t) {
    const int h = static_cast<int>(t / 3600.0f);
    // Hours are taken out first and minutes come from what is left: 3725 is 1 hour and 125
    // seconds, so "01:02:05".
    const float rest = t - static_cast<float>(h) * 3600.0f;
    const int m = static_cast<int>(rest / 60.0f);
    const int s = static_cast<int>(rest - static_cast<float>(m) * 60.0f);
    return d2(h) + ":" + d2(m) + ":" + d2(s);
}

std::string UI_Config::OnTimeText_3(int t) {
    // Division truncates toward zero, so -3599 to 3599 all show 0 hours; anything lower returns an
    // empty text without a unit.
    if (t < -3599) return {};
    return std::to_string(t / 3600) + GetTxt("txt_unit_hour");
}

std::string UI_Config::OnNumConversions(double num, int decimal) {
    // Works on the grouped text, so the number of comma-separated pieces gives the magnitude:
    // 1234567 becomes "1", "234" and "567.00", and with decimal 2 the result is "1.23M". Rounding
    // to two decimals happens before the split, so 999.999 already counts as "1,000.00" and shows
    // as "1K".
    const std::string text = group_thousands_2(num);
    std::vector<std::string> pieces;
    for (size_t start = 0;;) {
        const size_t comma = text.find(',', start);
        pieces.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    const size_t n = pieces.size();
    // Below one thousand the decimals are cut off, not rounded: 999.99 shows "999".
    if (n == 1) return pieces[0].substr(0, pieces[0].find('.'));

    std::string out = pieces[0];
    const std::string& g = pieces[1];
    // Only the three digits of the second group can be shown.
    for (int d = std::min(decimal, 3); d >= 1; --d) {
        // Looks for the longest fraction that does not end in zero. For 1500 with decimal 2, "50"
        // is passed over and "5" gives "1.5K"; 1000 finds none and stays "1K". A decimal of 0 or
        // less skips the loop.
        if (g[d - 1] != '0') {
            out += "." + g.substr(0, d);
            break;
        }
    }
    // Indexed by the piece count, which is at least 2 here. Six pieces or more use an exponent
    // instead: 1e15 has six, giving "1E+15".
    static const char* const kSuffix[] = {"", "", "K", "M", "B", "T"};
    if (n <= 5)
        out += kSuffix[n];
    else
        out += "E+" + std::to_string(3 * n - 3);
    return out;
}

// ---- Sound ----

bool UI_Config::SoundAllowed() {
    // A missing Instance counts as not paused, so sound can play before one exists.
    return UserData::IsOpenSound() && !(Instance && Instance->isPauseSound);
}

void UI_Config::PlaySound(const std::shared_ptr<const eng::AudioClip>& clip, eng::GameObject* obj,
                          float volume) {
    if (!SoundAllowed() || !obj || obj->is_destroyed()) return;
    // A new source for each call leaves one already playing on the object with its own clip and
    // volume.
    auto* source = obj->add_component<eng::AudioSource>();
    source->set_volume(volume);
    source->set_clip(clip);
    source->set_loop(false);
    source->play_then_remove();
}

eng::AudioSource* UI_Config::PlayMusic(const std::shared_ptr<const eng::AudioClip>& clip,
                                       eng::GameObject* obj, bool loop, float volume) {
    // Callers must be ready for null, which they get whenever sound is switched off or paused, or
    // the object is gone.
    if (!SoundAllowed() || !obj || obj->is_destroyed()) return nullptr;
    auto* source = obj->add_component<eng::AudioSource>();
    source->set_volume(volume);
    source->set_clip(clip);
    source->set_loop(loop);
    source->play();
    return source;
}

void UI_Config::IsPauseSound_True() {
    eng::set_listener_volume(0);
    // Stops scaled game time as well as silencing the listener, so animations driven by the scaled
    // delta hold their place.
    eng::time().time_scale = 0;
}

void UI_Config::IsPauseSound_False() {
    // The volume comes back only if the player has sound on, but the time scale is restored either
    // way; tying it to the same test would leave the game frozen for muted players.
    if (UserData::IsOpenSound()) eng::set_listener_volume(1);
    eng::time().time_scale = 1;
}

// ---- Haptics ----

void UI_Config::PlayShakeType(int type) {
    if (!UserData::IsOpenShake()) return;
    // Types 0 and 1 are different patterns, DeviceVibrate and Vibrate. A number outside 0 to 8
    // does nothing.
    switch (type) {
        case 0:
            play_haptic(eng::HapticPattern::DeviceVibrate);
            break;
        case 1:
            PlayShake_Vibrate();
            break;
        case 2:
            PlayShake_Selection();
            break;
        case 3:
            PlayShake_Success();
            break;
        case 4:
            PlayShake_Warning();
            break;
        case 5:
            PlayShake_Failure();
            break;
        case 6:
            PlayShake_LightImpact();
            break;
        case 7:
            PlayShake_MediumImpact();
            break;
        case 8:
            PlayShake_HeavyImpact();
            break;
        default:
            break;
    }
}

void UI_Config::PlayShake_Vibrate() {
    play_haptic(eng::HapticPattern::Vibrate);
}
void UI_Config::PlayShake_Selection() {
    play_haptic(eng::HapticPattern::Selection);
}
void UI_Config::PlayShake_Success() {
    play_haptic(eng::HapticPattern::Success);
}
void UI_Config::PlayShake_Warning() {
    play_haptic(eng::HapticPattern::Warning);
}
void UI_Config::PlayShake_Failure() {
    play_haptic(eng::HapticPattern::Failure);
}
void UI_Config::PlayShake_LightImpact() {
    play_haptic(eng::HapticPattern::LightImpact);
}
void UI_Config::PlayShake_MediumImpact() {
    play_haptic(eng::HapticPattern::MediumImpact);
}
void UI_Config::PlayShake_HeavyImpact() {
    play_haptic(eng::HapticPattern::HeavyImpact);
}
