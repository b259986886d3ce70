// UI_Config's presentation services: language texts, time and number texts, sounds, music switches and
// haptics. The interface ray cast (GetClickUIObject) lives in text_node.cpp beside the label components.
//
// Language files are key=value lines read as they are: the key is everything before the first "=", the
// value everything after it, a carriage return stays part of the value, and a later line replaces an
// earlier one. Loading adds to the table and never empties it, so a second language loaded over a first
// keeps the first one's keys that the second lacks.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/haptics.h"
#include "game/data/game_tools.h"
#include "game/data/ui_config.h"
#include "game/data/user_data.h"
#include "game/services/text_node.h"

namespace {

const char* const kLangNames[UI_Config::LangCount] = {
    "Chinese",  "English",    "TraditionalChinese",
    "Spanish",  "Portuguese", "Russian",
    "Japanese", "Arabic",     "Turkish",
    "German",   "French",     "Italian",
};

// "{0:D2}": at least two digits, the minus sign before them.
std::string d2(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, v < 0 ? "-%02lld" : "%02lld", std::llabs(static_cast<long long>(v)));
    return buf;
}

// Invariant "N2": thousands grouped with ",", exactly two decimals after ".".
std::string group_thousands_2(double num) {
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.2f", num);
    std::string s = buf;
    std::string sign;
    if (!s.empty() && s[0] == '-') {
        sign = "-";
        s.erase(0, 1);
    }
    const size_t dot = s.find('.');
    if (dot == std::string::npos) return sign + s;  // inf, nan
    const std::string whole = s.substr(0, dot);
    std::string grouped;
    for (size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
        grouped += whole[i];
    }
    return sign + grouped + s.substr(dot);
}

void play_haptic(eng::HapticPattern p) {
    if (UserData::IsOpenShake()) eng::haptics().play(p);
}

}  // namespace

// ---- Language ----

const char* UI_Config::LangName(int lang) {
    return lang >= 0 && lang < LangCount ? kLangNames[lang] : nullptr;
}

void UI_Config::SetLang(int lang) {
    UserData::SetLang(lang);
    if (Instance) Instance->LoadLang();
    for (TextNode* node : textnodes) node->UpdateText();
}

void UI_Config::LoadLang() {
    const int lang = UserData::GetLang();
    const char* name = LangName(lang);
    if (!name) {
        eng::log_error("language " + std::to_string(lang) +
                       " is not one of the twelve; texts stay as they are");
        return;
    }
    const std::string path = std::string("Language/") + name;
    auto text = GameTools::readTxt(path);
    if (!text) {
        eng::log_error("language file " + path + " not found; texts stay as they are");
        return;
    }
    if (text->find_first_not_of(" \t\r\n") == std::string::npos) {
        eng::log_error("language file " + path + " is empty; texts stay as they are");
        return;
    }
    for (int line : ParseLangText(*text, langtxt))
        eng::log_warning(path + ":" + std::to_string(line) + ": line has no \"=\"; skipped");
}

std::vector<int> UI_Config::ParseLangText(std::string_view text, std::map<std::string, std::string>& table) {
    std::vector<int> skipped;
    int number = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        ++number;
        const bool final_empty = end == text.size() && line.empty();  // after the last line feed
        if (!final_empty) {
            const size_t eq = line.find('=');
            if (eq == std::string_view::npos)
                skipped.push_back(number);
            else
                table[std::string(line.substr(0, eq))] = std::string(line.substr(eq + 1));
        }
        pos = end + 1;
    }
    return skipped;
}

std::string UI_Config::GetTxt(const std::string& key) {
    if (!Instance) return {};
    auto it = Instance->langtxt.find(key);
    return it == Instance->langtxt.end() ? std::string() : it->second;
}

// ---- Time and number texts ----

std::string UI_Config::GetTimeText_Minute(float t) {
    const int m = static_cast<int>(t / 60.0f);
    const int s = static_cast<int>(t - static_cast<float>(m) * 60.0f);
    return d2(m) + ":" + d2(s);
}

std::string UI_Config::GetTimeText_Hour(float t) {
    const int h = static_cast<int>(t / 3600.0f);
    const float rest = t - static_cast<float>(h) * 3600.0f;
    const int m = static_cast<int>(rest / 60.0f);
    const int s = static_cast<int>(rest - static_cast<float>(m) * 60.0f);
    return d2(h) + ":" + d2(m) + ":" + d2(s);
}

std::string UI_Config::OnTimeText_3(int t) {
    if (t < -3599) return {};
    return std::to_string(t / 3600) + GetTxt("txt_unit_hour");
}

std::string UI_Config::OnNumConversions(double num, int decimal) {
    const std::string text = group_thousands_2(num);
    std::vector<std::string> pieces;
    for (size_t start = 0;;) {
        const size_t comma = text.find(',', start);
        pieces.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    const size_t n = pieces.size();
    if (n == 1) return pieces[0].substr(0, pieces[0].find('.'));

    std::string out = pieces[0];
    const std::string& g = pieces[1];
    // Only the three digits of the second group can be shown.
    for (int d = std::min(decimal, 3); d >= 1; --d) {
        if (g[d - 1] != '0') {
            out += "." + g.substr(0, d);
            break;
        }
    }
    static const char* const kSuffix[] = {"", "", "K", "M", "B", "T"};
    if (n <= 5)
        out += kSuffix[n];
    else
        out += "E+" + std::to_string(3 * n - 3);
    return out;
}

// ---- Sound ----

bool UI_Config::SoundAllowed() {
    return UserData::IsOpenSound() && !(Instance && Instance->isPauseSound);
}

void UI_Config::PlaySound(const std::shared_ptr<const eng::AudioClip>& clip, eng::GameObject* obj,
                          float volume) {
    if (!SoundAllowed() || !obj || obj->is_destroyed()) return;
    auto* source = obj->add_component<eng::AudioSource>();
    source->set_volume(volume);
    source->set_clip(clip);
    source->set_loop(false);
    source->play_then_remove();
}

eng::AudioSource* UI_Config::PlayMusic(const std::shared_ptr<const eng::AudioClip>& clip,
                                       eng::GameObject* obj, bool loop, float volume) {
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
    eng::time().time_scale = 0;
}

void UI_Config::IsPauseSound_False() {
    if (UserData::IsOpenSound()) eng::set_listener_volume(1);
    eng::time().time_scale = 1;
}

// ---- Haptics ----

void UI_Config::PlayShakeType(int type) {
    if (!UserData::IsOpenShake()) return;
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
