#pragma once
// LoadText_Anim: a typing label. The first startShowCharNum characters stay; one more follows each time
// `time` grows by 1 / perCharSpeed (time runs at `speed` per second: one character every 5 s by default);
// once the whole text has shown for one such interval, the cycle starts again. Characters are counted
// as code points, so texts in any script type whole letters.
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"

namespace eng {
class LoadContext;
}

class LoadText_Anim : public eng::Component {
public:
    eng::GameObject* uiText = nullptr;  // the label (this object)
    std::string words;                  // the label's full text, taken when the component first runs
    float speed = 0.2f;
    float time = 0;
    int startShowCharNum = 7;  // below 0: all but that many characters ("Loading..." with -3)
    bool isPrint = false;
    float perCharSpeed = 1;

    void Restart();

    void load(const nlohmann::json& fields, eng::LoadContext& ctx);

    // The first n code points of a UTF-8 text (the whole text when it has fewer).
    static std::string FirstChars(const std::string& text, int n);
    static int CharCount(const std::string& text);

protected:
    void start() override;
    void update() override;

private:
    int FixedChars() const;  // characters that stay through the cycle
    int shown_ = 0;
};
