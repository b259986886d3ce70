// Every panel of the game as shipped (templates, language files, fonts, the banner), the consent form and
// a house advert, in a headless game, in all twelve languages and on six screen shapes from 3:4 to 9:21. On
// each screen a player sees:
//  - no two buttons that take taps overlap;
//  - every label's text stays in its box: it fits at its smallest size, no word breaks between letters
//    (ideographs and kana may), it stays on the screen, inside the shape it is written on (its button,
//    badge, pill or window) and off the other buttons of its panel;
//  - a panel that opens with the top bar keeps its window and its pieces out of the bar.
// The panels are opened the way the game opens them, with the states that make texts long: a five-digit
// gold total, booster counts of ten digits, the banner on screen, the shop with its free gold item and
// with the day's gold used up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/scene.h"
#include "engine/driver/driver.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/text/text_layout.h"
#include "engine/ui/ui.h"
#include "engine/ui/vector_sprite.h"
#include "game/app/game_app.h"
#include "game/app/options.h"
#include "game/data/static_data.h"
#include "game/data/ui_config.h"
#include "game/data/user_data.h"
#include "game/monetisation/ad_views.h"
#include "game/services/game_services.h"
#include "game/ui/ui_buy_prop.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_open_chest.h"
#include "game/ui/ui_parent.h"
#include "game/ui/ui_play.h"
#include "game/ui/ui_prompt.h"
#include "game/ui/ui_rate.h"
#include "game/ui/ui_win.h"
#include "tests/app/headless_options.h"
#include "tests/common/fresh_folder.h"
#include "tests/common/shipped_assets.h"

namespace fs = std::filesystem;

namespace {

struct Shape {
    int w, h;
};
// 3:4, 9:16 at two sizes, 9:19.5, 9:20, 9:21.
constexpr Shape kShapes[] = {{900, 1200}, {540, 960}, {1080, 1920}, {1080, 2340}, {1080, 2400}, {1080, 2520}};

// One screen to look at: the panel, what it stands on, and how it is filled in once open.
struct Screen {
    UIID panel;
    std::vector<UIID> under;     // opened first, in order (the play panel under the win screen)
    std::function<void()> fill;  // after opening
    int level = 6;               // the player's level
    int goldAdverts = 10;        // gold adverts watched today (10: the shop's free gold is used up)
    int power = 3;
};

bool Overlap(const eng::Rect& a, const eng::Rect& b, float slack = 1) {
    const eng::Rect i = a.intersect(b);
    return i.w > slack && i.h > slack;
}

std::string Describe(const eng::Rect& r) {
    std::ostringstream s;
    s << "[" << r.x << ", " << r.y << " " << r.w << "x" << r.h << "]";
    return s.str();
}

// The panel (or the banner's canvas) an object belongs to.
const eng::GameObject* Owner(const eng::GameObject* o) {
    for (; o; o = o->parent()) {
        if (o->get_component<UIParent>() || o->get_component<AdViews>()) return o;
    }
    return nullptr;
}

bool Within(const eng::GameObject* o, const eng::GameObject* ancestor) {
    return o == ancestor || o->transform().is_child_of(&ancestor->transform());
}

// Ideographs, kana and full-width forms may break between any two characters.
bool BreaksAnywhere(const std::string& s, size_t at) {
    auto lead = [&](size_t i) {
        while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
        return i;
    };
    auto code = [&](size_t i) {
        const unsigned char c = s[i];
        if (c < 0x80) return static_cast<uint32_t>(c);
        int n = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
        uint32_t v = c & (0x3F >> n);
        for (int k = 1; k <= n && i + k < s.size(); ++k) v = (v << 6) | (s[i + k] & 0x3F);
        return v;
    };
    if (at == 0 || at >= s.size()) return true;
    const uint32_t before = code(lead(at - 1)), after = code(at);
    return before >= 0x2E80 || after >= 0x2E80;
}

class PanelLayout {
public:
    // One entry per object and kind of fault: the first screen it was seen on and how many showed it.
    struct Found {
        std::string first;
        int screens = 0;
    };
    std::map<std::string, Found> faults;
    int checked = 0;

    void Fault(const std::string& where, const std::string& path, const std::string& kind,
               const std::string& detail = "") {
        Found& f = faults[path + " " + kind];
        if (f.screens++ == 0) f.first = where + (detail.empty() ? "" : ", " + detail);
    }
    std::string Report() const {
        std::string all;
        for (const auto& [what, f] : faults)
            all += "\n  " + what + " (" + std::to_string(f.screens) + " screens; first " + f.first + ")";
        return all;
    }

    // Looks at what is on the screen now: the panel, the top bar and the banner.
    // UI_None: only the advert views (the consent form, a house advert).
    void Check(UIID id, const std::string& where) {
        ++checked;
        const eng::GameObject* panel = id == UIID::UI_None ? nullptr : UIManager::GetUi(id);
        const eng::GameObject* top = UIManager::GetUi(UIID::UI_Top);
        const bool topShown = panel && top && top->active_in_hierarchy() && id != UIID::UI_Top;
        std::vector<const eng::GameObject*> roots;
        if (panel) roots.push_back(panel);
        if (topShown) roots.push_back(top);

        const float sw = static_cast<float>(eng::screen().width),
                    sh = static_cast<float>(eng::screen().height);
        struct Item {
            const eng::GameObject* object;
            const eng::GameObject* owner;
            eng::ui::Element element;
        };
        std::vector<Item> buttons, texts, images;
        for (const eng::ui::Element& e : eng::ui::walk()) {
            const eng::GameObject* owner = Owner(e.object);
            const bool inBanner = owner && owner->get_component<AdViews>();
            if (!inBanner && std::find(roots.begin(), roots.end(), owner) == roots.end()) continue;
            if (auto* b = e.object->get_component<eng::Button>()) {
                // Only buttons a tap reaches: not those hidden under a backdrop or switched off.
                eng::GameObject* hit = eng::event_system().element_under(e.hit_rect.center());
                if (b->enabled() && hit && Within(hit, e.object)) buttons.push_back({e.object, owner, e});
            }
            if (!e.graphic || e.graphic->color.w * e.draw.tint.w < 0.05f) continue;
            if (e.draw.clipped && !Overlap(e.draw.rect, e.draw.clip, 0)) continue;  // scrolled out of view
            if (auto* t = dynamic_cast<const eng::Text*>(e.graphic)) {
                if (!t->text().empty()) texts.push_back({e.object, owner, e});
            } else if (!inBanner) {
                images.push_back({e.object, owner, e});
            }
        }

        for (size_t i = 0; i < buttons.size(); ++i)
            for (size_t j = i + 1; j < buttons.size(); ++j) {
                const Item& a = buttons[i];
                const Item& b = buttons[j];
                if (Within(a.object, b.object) || Within(b.object, a.object)) continue;
                if (Overlap(a.element.hit_rect, b.element.hit_rect))
                    Fault(where, a.object->transform().path(), "overlaps " + b.object->transform().path());
            }

        for (const Item& t : texts) CheckText(where, t.object, t.owner, t.element, buttons, sw, sh);

        // A panel that opens with the top bar keeps out of it (full-width strips and backdrops aside).
        const auto* parent = panel ? panel->get_component<UIParent>() : nullptr;
        if (topShown && parent && parent->m_Top_UIID == UIID::UI_Top) {
            std::vector<eng::Rect> bar;
            for (const Item& i : images)
                if (i.owner == top) bar.push_back(i.element.draw.rect);
            for (const Item& i : images) {
                if (i.owner != panel || i.element.draw.rect.w >= sw - 1) continue;
                for (const eng::Rect& r : bar)
                    if (Overlap(i.element.draw.rect, r, 2)) {
                        Fault(where, i.object->transform().path(), "covers the top bar");
                        break;
                    }
            }
        }
    }

private:
    template <class Items>
    void CheckText(const std::string& where, const eng::GameObject* o, const eng::GameObject* owner,
                   const eng::ui::Element& e, const Items& buttons, float sw, float sh) {
        const auto* t = static_cast<const eng::Text*>(e.graphic);
        const std::string path = o->transform().path();
        eng::TextStyle st;  // as the label draws itself
        st.size_px = t->font_size * e.draw.scale;
        st.bold = t->bold;
        st.line_spacing = t->line_spacing;
        st.h_align = t->h_align;
        st.v_align = t->v_align;
        st.wrap = t->wrap;
        st.best_fit = t->best_fit;
        st.min_size_px = t->min_font_size * e.draw.scale;
        st.outline_px = t->outline_width * e.draw.scale;
        st.language = t->language;
        const eng::Rect box = e.draw.rect;
        const eng::TextLayout l = eng::layout_text(
            eng::ui::fonts(), t->text(), st,
            eng::TextBox{std::max(1, int(std::lround(box.w))), std::max(1, int(std::lround(box.h)))});
        const std::string quoted = "\"" + t->text() + "\"";
        if (!l.fits) Fault(where, path, "does not fit its box", quoted + " in " + Describe(box));
        for (size_t i = 1; i < l.lines.size(); ++i)
            if (l.lines[i].begin == l.lines[i - 1].end && !BreaksAnywhere(t->text(), l.lines[i].begin))
                Fault(where, path, "breaks inside a word", quoted);
        if (l.lines.empty()) return;
        // The ink's rectangle on the screen (layout y runs down from the box's top).
        float x0 = 1e9f, x1 = -1e9f, top = -1e9f, bottom = 1e9f;
        for (const eng::TextLine& line : l.lines) {
            x0 = std::min(x0, box.x + line.x);
            x1 = std::max(x1, box.x + line.x + line.width);
            top = std::max(top, box.y + box.h - line.top);
            bottom = std::min(bottom, box.y + box.h - line.top - line.height);
        }
        const eng::Rect ink = eng::Rect::from_min_max({x0, bottom}, {x1, top});
        if (!e.draw.clipped && (ink.x < -1 || ink.max().x > sw + 1 || ink.y < -1 || ink.max().y > sh + 1))
            Fault(where, path, "leaves the screen", quoted);
        for (const auto& b : buttons) {
            if (b.owner != owner) continue;
            const eng::Rect r = b.element.hit_rect;
            if (!Within(o, b.object) && Overlap(ink, r, 2))
                Fault(where, path, "runs under " + b.object->transform().path(), quoted);
        }
        // The nearest drawn shape it is written on: a button, a badge, a pill, a ribbon, the window (rows
        // of a scroll view are cut by its mask instead).
        for (const eng::GameObject* a = o->parent(); a && a != owner && !e.draw.clipped; a = a->parent()) {
            if (!a->get_component<eng::Image>()) continue;
            eng::Rect r;
            if (eng::ui::screen_rect(a, &r) && (ink.x < r.x - 1 || ink.max().x > r.max().x + 1 ||
                                                ink.y < r.y - 1 || ink.max().y > r.max().y + 1))
                Fault(where, path, "runs out of " + a->name(), quoted + " in " + Describe(r));
            break;
        }
    }
};

void Frames(cs::GameApp& app, int n) {
    for (int i = 0; i < n; ++i) app.step_frame();
}

// Back to the main screen with the top bar, nothing else open.
void Home(cs::GameApp& app) {
    for (int i = 1; i < kUIIDSlots; ++i) {
        const UIID id = static_cast<UIID>(i);
        if (id == UIID::UI_Main || id == UIID::UI_Top) continue;
        eng::GameObject* p = UIManager::GetUi(id);
        if (p && p->active_self()) UIManager::CloseUI(p, false);
    }
    Frames(app, 2);
    UIManager::OpenUI(UIID::UI_Main);
    UIManager::OpenUI(UIID::UI_Top);
    Frames(app, 2);
}

std::vector<Screen> Screens() {
    auto boosters = [] {
        UserData::SetHintNum(2147483647);
        UserData::SetRefreshNum(2147483647);
        UserData::SetCoolTimeNum(2147483647);
    };
    return {
        {UIID::UI_Main, {}, nullptr},
        {UIID::UI_Top, {}, nullptr},
        {UIID::UI_Setting, {}, nullptr},
        {UIID::UI_AddPower, {}, nullptr},
        {UIID::UI_AddPower, {}, nullptr, 6, 10, 0},  // with power for gold
        {UIID::UI_Shop, {}, nullptr},
        {UIID::UI_Shop, {}, nullptr, 6, 0},  // with its free gold item
        {UIID::UI_Rank, {}, nullptr},
        {UIID::UI_Rate, {}, nullptr},
        {UIID::UI_Rate,
         {},
         [] {  // the thanks window
             UI_Rate::instance->OnShow_Panel_1_False();
             UI_Rate::instance->OnShow_Panel_2_True();
         }},
        {UIID::UI_Prompt, {}, [] { UI_Prompt::instance->Init(0); }},
        {UIID::UI_OpenChest, {}, [] { UI_OpenChest::instance->Init(1); }},
        {UIID::UI_OpenChest,
         {},
         [] {  // opened: its contents
             UI_OpenChest::instance->Init(0);
             UI_OpenChest::instance->OnClick_Open_Btn();
         }},
        {UIID::UI_Loading, {}, nullptr},
        {UIID::UI_Play, {}, boosters},
        {UIID::UI_Play, {}, boosters, 1},  // the tutorial's level: its banner, hand and a locked booster
        {UIID::UI_Pause, {UIID::UI_Play}, nullptr},
        {UIID::UI_BuyProp, {UIID::UI_Play}, [] { UI_BuyProp::instance->Init(4); }},
        {UIID::UI_NoviceGuide, {UIID::UI_Play}, nullptr},
        {UIID::UI_Relive, {UIID::UI_Play}, nullptr},
        {UIID::UI_Fail, {UIID::UI_Play}, nullptr},
        {UIID::UI_Win, {UIID::UI_Play}, nullptr},
        {UIID::UI_Win,
         {UIID::UI_Play},
         [] {  // the star chest, opened
             UserData::SetStar(150);
             UI_Win::instance->OnShow_OpenChest();
             UI_Win::instance->OnClick_OpenChest_Btn();
         }},
    };
}

// Runs the headless game on a fresh data folder: the script's lines, then COMMAND (the test's own look
// at the screens), then quit.
void RunGame(const std::string& lines, const std::function<void(cs::GameApp&)>& look,
             const std::function<void(cs::GameApp&)>& lookAtConsent = nullptr) {
    const fs::path dir = test_support::FreshFolder("cs-panel-layout");
    ASSERT_FALSE(dir.empty());
    const fs::path script = dir / "layout.script";
    std::ofstream(script) << lines << "ads fill app_open off\nads fill interstitial off\nwait 2.6\n"
                          << (lookAtConsent ? "look-consent\n" : "")
                          << "ads consent accept\nwait 5\nlook\nquit\n";
    cs::Options o = test_support::HeadlessOptions(dir, script);
    o.run_seed = 1;
    cs::GameApp app(o);
    bool looked = false;
    if (lookAtConsent)
        app.driver().add_command("look-consent", "", "the test's look at the consent form",
                                 [&](const eng::Driver::Args&, std::ostream&) { lookAtConsent(app); });
    app.driver().add_command("look", "", "the test's look at the screens",
                             [&](const eng::Driver::Args&, std::ostream&) {
                                 look(app);
                                 looked = true;
                             });
    ASSERT_EQ(app.run(), 0);
    EXPECT_TRUE(looked);
}

void SetShape(int w, int h) {
    eng::screen().width = w;
    eng::screen().height = h;
    eng::ui::layout();
}

TEST(PanelLayout, EveryPanelInEveryLanguageOnEveryScreenShape) {
    PanelLayout layout;
    std::set<std::string> opened;
    // The advert views alone, on every shape.
    auto LookEverywhere = [&](const std::string& what) {
        for (const Shape shape : kShapes) {
            SetShape(shape.w, shape.h);
            layout.Check(UIID::UI_None, what + " " + std::to_string(shape.w) + "x" + std::to_string(shape.h));
        }
        SetShape(1080, 1920);
    };
    // A long gold total on the top bar; the banner on screen.
    RunGame(
        "pref-set recentlevel int 6\npref-set Gold int 123450\n",
        [&](cs::GameApp& app) {
            const eng::GameObject* banner = eng::scene().find("GameAdvert/AdViews/m_Banner_Btn_Obj");
            EXPECT_TRUE(banner && banner->active_in_hierarchy()) << "the banner is not on screen";
            for (int lang = 0; lang < UI_Config::LangCount; ++lang) {
                UI_Config::SetLang(lang);
                for (const Screen& s : Screens()) {
                    Home(app);
                    UserData::SetFreeDrawGoldNum(s.goldAdverts);
                    UserData::SetPower(s.power);
                    UserData::SetRecentLevel(s.level);
                    for (UIID u : s.under) UIManager::OpenUI(u);
                    ASSERT_NE(UIManager::OpenUI(s.panel), nullptr) << UIIDName(s.panel);
                    if (s.fill) s.fill();
                    Frames(app, 30);  // opening animations over (0.35 s at most)
                    opened.insert(UIIDName(s.panel));
                    for (const Shape shape : kShapes) {
                        SetShape(shape.w, shape.h);
                        layout.Check(s.panel, std::string(UIIDName(s.panel)) + " level " +
                                                  std::to_string(s.level) + " " + UI_Config::LangName(lang) +
                                                  " " + std::to_string(shape.w) + "x" +
                                                  std::to_string(shape.h));
                    }
                    SetShape(1080, 1920);
                }
            }
            Home(app);
            // A house advert (the simulated network's full-screen advert) over the main screen.
            for (int lang = 0; lang < UI_Config::LangCount; ++lang) {
                UI_Config::SetLang(lang);
                // The next advert loads a moment after the last one closed.
                const eng::GameObject* house = eng::scene().find("GameAdvert/AdViews/m_House_Obj");
                for (int f = 0; f < 1200 && !(house && house->active_in_hierarchy()); ++f) {
                    if (f % 60 == 0) GameServices::Current().RequestRewardedVideo("Layout", [] {});
                    app.step_frame();
                }
                Frames(app, 40);
                ASSERT_TRUE(house && house->active_in_hierarchy()) << "no house advert on screen";
                LookEverywhere(std::string("house advert ") + UI_Config::LangName(lang));
                std::ostringstream out;
                app.driver().execute("ads close", out);
                Frames(app, 60);
            }
        },
        [&](cs::GameApp& app) {
            const eng::GameObject* form = eng::scene().find("GameAdvert/AdViews/m_Consent_Obj");
            ASSERT_TRUE(form && form->active_in_hierarchy()) << "no consent form on screen";
            for (int lang = 0; lang < UI_Config::LangCount; ++lang) {
                UI_Config::SetLang(lang);
                Frames(app, 2);
                LookEverywhere(std::string("consent form ") + UI_Config::LangName(lang));
            }
        });
    EXPECT_EQ(opened.size(), Screens().size() - 6);  // six panels in two states
    EXPECT_EQ(layout.checked,
              (static_cast<int>(Screens().size()) + 2) * UI_Config::LangCount * std::size(kShapes));
    EXPECT_TRUE(layout.faults.empty()) << layout.faults.size() << " layout faults:" << layout.Report();
}

// WCAG's relative luminance and contrast ratio.
float Luminance(eng::vec3 c) {
    auto lin = [](float v) { return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * lin(c.x) + 0.7152f * lin(c.y) + 0.0722f * lin(c.z);
}
float Contrast(eng::vec3 a, eng::vec3 b) {
    const float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// The booster locked until a later level says so in words a player can read on the smallest screen:
// at least 36 reference pixels after shrinking to fit, in one box, at a contrast of at least 4.5:1 with
// the cover it is written on (the median colour under its lines), in every language.
TEST(PanelLayout, TheLockedBoosterIsReadableInEveryLanguage) {
    int looked = 0;
    RunGame("pref-set recentlevel int 1\n", [&](cs::GameApp& app) {
        UIManager::CloseUIByID(UIID::UI_Top);
        UIManager::OpenUI(UIID::UI_Play);
        UIManager::CloseUIByID(UIID::UI_Main);
        Frames(app, 40);
        eng::GameObject* cover = eng::scene().find("Canvas/UI_Play/m_CoolTime_Btn_Obj/Lock");
        eng::GameObject* label = eng::scene().find("Canvas/UI_Play/m_CoolTime_Btn_Obj/Lock/Lock_Text");
        ASSERT_TRUE(cover && label && label->active_in_hierarchy()) << "the freeze booster is not locked";
        const auto* image = cover->get_component<eng::Image>();
        const auto* text = label->get_component<eng::Text>();
        ASSERT_TRUE(image && image->sprite && text);
        for (const Shape shape : {Shape{540, 960}, Shape{1080, 2400}}) {
            SetShape(shape.w, shape.h);
            for (int lang = 0; lang < UI_Config::LangCount; ++lang) {
                UI_Config::SetLang(lang);
                UI_Play::instance->OnInit_CoolTime_Btn();
                SCOPED_TRACE(std::string(UI_Config::LangName(lang)) + " " + std::to_string(shape.w) + "x" +
                             std::to_string(shape.h) + " \"" + text->text() + "\"");
                ++looked;
                eng::Rect coverRect, box;
                ASSERT_TRUE(eng::ui::screen_rect(cover, &coverRect));
                ASSERT_TRUE(eng::ui::screen_rect(label, &box));
                const float scale = coverRect.w / cover->get_component<eng::RectTransform>()->rect().w;
                eng::TextStyle st;
                st.size_px = text->font_size * scale;
                st.bold = text->bold;
                st.line_spacing = text->line_spacing;
                st.h_align = text->h_align;
                st.v_align = text->v_align;
                st.wrap = text->wrap;
                st.best_fit = text->best_fit;
                st.min_size_px = text->min_font_size * scale;
                st.outline_px = text->outline_width * scale;
                const eng::TextLayout l =
                    eng::layout_text(eng::ui::fonts(), text->text(), st,
                                     eng::TextBox{int(std::lround(box.w)), int(std::lround(box.h))});
                EXPECT_TRUE(l.fits);
                EXPECT_GE(l.size_px / scale, 36 - 0.5f) << "drawn at " << l.size_px << " px";

                // The cover's pixels under the lines (raster rows run bottom-up, as the screen's y).
                const int w = int(std::lround(coverRect.w)), h = int(std::lround(coverRect.h));
                const eng::SpriteRaster r = eng::rasterize_sprite(*image->sprite, w, h);
                std::vector<std::pair<float, eng::vec3>> under;
                for (const eng::TextLine& line : l.lines)
                    for (int y = int(box.y + box.h - line.top - line.height);
                         y < int(box.y + box.h - line.top); ++y)
                        for (int x = int(box.x + line.x); x < int(box.x + line.x + line.width); ++x) {
                            const int px = x - int(coverRect.x), py = y - int(coverRect.y);
                            if (px < 0 || py < 0 || px >= w || py >= h) continue;
                            const uint8_t* p = &r.pixels[(size_t(py) * w + px) * 4];
                            const eng::vec3 c =
                                eng::vec3(p[0], p[1], p[2]) / 255.0f * eng::vec3(image->color);
                            under.emplace_back(Luminance(c), c);
                        }
                ASSERT_FALSE(under.empty());
                std::nth_element(under.begin(), under.begin() + under.size() / 2, under.end(),
                                 [](const auto& a, const auto& b) { return a.first < b.first; });
                const float ratio = Contrast(eng::vec3(text->color), under[under.size() / 2].second);
                EXPECT_GE(ratio, 4.5f);
            }
        }
    });
    EXPECT_EQ(looked, 2 * UI_Config::LangCount);
}

// Windows drawn this frame: the panels whose window (m_UI_Obj) shows something, by name.
std::set<std::string> WindowsShown() {
    std::set<std::string> shown;
    for (const eng::ui::Element& e : eng::ui::walk()) {
        if (!e.graphic || e.graphic->color.w * e.draw.tint.w < 0.05f || e.draw.rect.w < 1 ||
            e.draw.rect.h < 1)
            continue;
        for (const eng::GameObject* o = e.object; o; o = o->parent())
            if (o->name() == "m_UI_Obj") {
                if (const eng::GameObject* panel = Owner(o)) shown.insert(panel->name());
                break;
            }
    }
    return shown;
}

// Declining the relive offer puts the fail panel in its place: at no frame do both windows show (their
// headers stood one above the other while the relive window shrank behind the fail panel).
TEST(PanelLayout, TheFailPanelTakesTheReliveWindowsPlace) {
    RunGame("pref-set recentlevel int 6\n", [&](cs::GameApp& app) {
        UIManager::CloseUIByID(UIID::UI_Top);
        UIManager::OpenUI(UIID::UI_Play);
        UIManager::CloseUIByID(UIID::UI_Main);
        Frames(app, 10);
        UIManager::OpenUI(UIID::UI_Relive);
        Frames(app, 60);
        ASSERT_EQ(WindowsShown(), std::set<std::string>{"UI_Relive"});
        eng::GameObject* decline = eng::scene().find("Canvas/UI_Relive/m_UI_Obj/m_Close_Btn_Obj");
        ASSERT_TRUE(decline && decline->active_in_hierarchy());
        decline->get_component<eng::Button>()->click();
        for (int f = 0; f < 60; ++f) {
            const std::set<std::string> shown = WindowsShown();
            EXPECT_LE(shown.size(), 1u) << "frame " << f << ": " << shown.size() << " windows, "
                                        << *shown.begin() << " and " << *shown.rbegin();
            app.step_frame();
        }
        EXPECT_EQ(WindowsShown(), std::set<std::string>{"UI_Fail"});
    });
}

}  // namespace
