/*
 * Types a label's text out character by character, in a loop. start keeps the full text in words,
 * and update works out from the elapsed time how many characters are due and writes that prefix
 * back to the label. Because the label itself holds only the prefix, lengths are always taken from
 * words.
 */
#include "game/ui/ui_loading_text_anim.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/template.h"
#include "engine/core/time.h"
#include "game/ui/ui_main_widgets.h"

namespace {
// UTF-8 bytes of the form 10xxxxxx continue a character; any other byte begins one.
bool is_continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}
}  // namespace

int LoadText_Anim::CharCount(const std::string& text) {
    return static_cast<int>(std::count_if(
        text.begin(), text.end(), [](char c) { return !is_continuation(static_cast<unsigned char>(c)); }));
}

// Stops at the lead byte of character n + 1, so a multi-byte character is never cut. For "né!" and
// n = 2 the scan passes three bytes and stops at "!".
std::string LoadText_Anim::FirstChars(const std::string& text, int n) {
    if (n <= 0) return {};
    size_t i = 0;
    int count = 0;
    while (i < text.size()) {
        if (!is_continuation(static_cast<unsigned char>(text[i]))) {
            if (count == n) break;
            ++count;
        }
        ++i;
    }
    return text.substr(0, i);
}

void LoadText_Anim::load(const nlohmann::json& fields, eng::LoadContext& ctx) {
    ctx.read(fields, "speed", speed);
    ctx.read(fields, "startShowCharNum", startShowCharNum);
    ctx.read(fields, "perCharSpeed", perCharSpeed);
}

void LoadText_Anim::start() {
    uiText = game_object();
    words = screen_widgets::Text(uiText);
    Restart();
}

// Stays within 0 and the text length: "Loading..." has 10 characters, so -3 keeps 7, while -12
// keeps 0 and 20 keeps 10.
int LoadText_Anim::FixedChars() const {
    const int total = CharCount(words);
    return startShowCharNum < 0 ? std::max(0, total + startShowCharNum) : std::min(startShowCharNum, total);
}

void LoadText_Anim::Restart() {
    isPrint = false;
    time = 0;
    shown_ = FixedChars();
    screen_widgets::SetText(uiText, FirstChars(words, shown_));
    isPrint = true;
}

void LoadText_Anim::update() {
    if (!isPrint) return;
    const int total = CharCount(words);
    const int due = FixedChars() + static_cast<int>(std::trunc(time * perCharSpeed));
    // The whole text stays up for one character's interval before the cycle starts again, so its last
    // character is seen.
    if (due > total && shown_ >= total) {
        Restart();
        return;
    }
    shown_ = std::min(total, due);
    screen_widgets::SetText(uiText, FirstChars(words, shown_));
    time += eng::time().delta * speed;
}
