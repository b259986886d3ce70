// ui_showcase: a panel with buttons, a slider, a scrolling list, labels in five scripts and the icon set,
// drawn off-screen to a PNG (or in a window with --window).
//   ui_showcase [--out FILE.png] [--size WxH] [--frames N] [--window] [--scroll]
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/scene.h"
#include "engine/platform/gl_context.h"
#include "engine/platform/window.h"
#include "engine/render/renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui.h"

using namespace eng;

namespace {

// Creates a named child with a RectTransform and returns it so that the caller can add components.
// amin and amax are fractions of the parent. When they coincide, size is the element's own size;
// when they differ, size is added to the span between them, so {-120, -40} on full anchors makes
// the title 600x110 inside the 720x150 ribbon.
GameObject* node(GameObject* parent, const char* name, vec2 amin, vec2 amax, vec2 pos, vec2 size,
                 vec2 pivot = vec2(0.5f)) {
    GameObject* o = GameObject::create(name, parent);
    auto* rt = o->add_component<RectTransform>();
    rt->set_pivot(pivot);
    rt->set_anchors(amin, amax);
    rt->set_size_delta(size);
    rt->set_anchored_position(pos);
    return o;
}

// A null sprite skips set_sprite and leaves just the colour, as the background, list rows and
// scroll bar use it. Returning the component lets a caller chain one more setting.
Image* image(GameObject* o, const char* sprite, vec4 color = vec4(1),
             Image::Type type = Image::Type::Simple) {
    auto* img = o->add_component<Image>();
    if (sprite) img->set_sprite(sprite);
    img->color = color;
    img->type = type;
    return img;
}

Text* label(GameObject* o, const std::string& s, float size, vec4 color, bool bold = false,
            float outline = 0) {
    auto* t = o->add_component<Text>();
    t->set_text(s);
    t->font_size = size;
    t->color = color;
    t->bold = bold;
    t->outline_width = outline;
    t->outline_color = {0.25f, 0.16f, 0.08f, 1};
    return t;
}

const vec4 kInk{0.36f, 0.24f, 0.15f, 1};
const vec4 kWhite{1, 1, 1, 1};

// Borrowed pointers to components made by build(). main reads list to aim the --scroll drag. They
// must not be followed after scene().clear().
struct Showcase {
    ScrollView* list = nullptr;
    Slider* slider = nullptr;
    Text* status = nullptr;
    Image* countdown = nullptr;
};

// Builds the object tree from the canvas down. The panel's rows down to the slider hang from its
// top edge with negative y, while the list and status line stand on its bottom edge, so a new
// panel height changes the gap between the two groups.
Showcase build() {
    Showcase s;
    GameObject* root = GameObject::create("Canvas");
    root->add_component<Canvas>();
    GameObject* bg = node(root, "Background", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    image(bg, nullptr, {0.55f, 0.80f, 0.96f, 1});

    GameObject* panel = node(root, "Panel", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -30}, {1000, 1700});
    image(panel, "Panel", kWhite, Image::Type::Sliced);

    GameObject* ribbon = node(panel, "Ribbon", {0.5f, 1}, {0.5f, 1}, {0, 10}, {720, 150});
    image(ribbon, "Ribbon", kWhite, Image::Type::Sliced);
    GameObject* title = node(ribbon, "Title", {0, 0}, {1, 1}, {0, 12}, {-120, -40});
    label(title, "Interface", 64, kWhite, true, 4);

    GameObject* close = node(panel, "m_Close_Btn_Obj", {1, 1}, {1, 1}, {-20, -20}, {110, 110});
    image(close, "Close");
    close->add_component<Button>();

    // Icon set, two rows.
    const char* icons[] = {"Coin",         "Power",  "Star",     "ChestClosed", "ChestOpen", "Hint",
                           "Refresh",      "Freeze", "Settings", "SoundOn",     "SoundOff",  "VibrationOn",
                           "VibrationOff", "Hand",   "Play",     "Pause",       "Home",      "Restart",
                           "Lock",         "Plus",   "AdBadge",  "Avatar1",     "Avatar2",   "Avatar3"};
    GameObject* grid = node(panel, "Icons", {0.5f, 1}, {0.5f, 1}, {0, -150}, {900, 300}, {0.5f, 1});
    for (int i = 0; i < 24; ++i) {
        // Eight columns, filled row by row: icon 10 gets row 1, column 2 and so x = 56 + 224 =
        // 280, y = -50 - 104 = -154. The loop bound must match the number of names in icons.
        const int row = i / 8, col = i % 8;
        GameObject* icon =
            node(grid, icons[i], {0, 1}, {0, 1}, {56 + col * 112.0f, -50 - row * 104.0f}, {96, 96});
        image(icon, icons[i])->preserve_aspect = true;
    }

    // Labels in five scripts.
    const char* lines[][2] = {{"English", "Sort the shelves!"},
                              {"Russian", "Разложи товары по полкам!"},
                              {"Arabic", "رتّب الرفوف!"},
                              {"Chinese", "整理货架吧！"},
                              {"Japanese", "棚を片付けよう！"}};
    // Paired with lines by index, so a new label needs an entry in both arrays and a higher loop
    // bound.
    const char* langs[] = {"en", "ru", "ar", "zh-Hans", "ja"};
    for (int i = 0; i < 5; ++i) {
        GameObject* l = node(panel, lines[i][0], {0.5f, 1}, {0.5f, 1}, {0, -500.0f - i * 66.0f}, {860, 64});
        Text* t = label(l, lines[i][1], 46, kInk, i == 0);
        // The Chinese and Japanese lines share Han code points whose customary shapes differ, so
        // the characters alone do not settle which forms to draw.
        t->language = langs[i];
    }

    // Buttons.
    struct B {
        const char* name;
        const char* sprite;
        const char* text;
        const char* icon;
        bool interactable;
    } buttons[] = {{"m_Play_Btn_Obj", "ButtonGreen", "Play", "Play", true},
                   {"m_Shop_Btn_Obj", "ButtonBlue", "Shop", "Coin", true},
                   {"m_Ad_Btn_Obj", "ButtonOrange", "Free", "AdBadge", true},
                   {"m_Locked_Btn_Obj", "ButtonGrey", "Soon", "Lock", false}};
    for (int i = 0; i < 4; ++i) {
        // Centres fall at -345, -115, 115 and 345, symmetric about the panel's middle; with a
        // width of 210 the buttons stand 20 apart.
        const float x = -345 + i * 230.0f;
        GameObject* b = node(panel, buttons[i].name, {0.5f, 1}, {0.5f, 1}, {x, -900}, {210, 120});
        image(b, buttons[i].sprite, kWhite, Image::Type::Sliced);
        auto* btn = b->add_component<Button>();
        btn->interactable = buttons[i].interactable;
        GameObject* ic = node(b, "Icon", {0, 0.5f}, {0, 0.5f}, {46, 4}, {64, 64});
        // Keeps the icon out of pointer hit testing, so a press on it reaches the button's own
        // image.
        image(ic, buttons[i].icon)->raycast_target = false;
        // The caption is 210 - 86 = 124 wide and shifted 38 right, so it starts at 81 from the
        // button's left edge, just past the icon, which ends at 78.
        GameObject* cap = node(b, "Text", {0, 0}, {1, 1}, {38, 4}, {-86, 0});
        label(cap, buttons[i].text, 40, kWhite, true, 3);
        const std::string name = buttons[i].text;
        btn->on_click.add_listener([&s, name] { s.status->set_text("Clicked: " + name); });
    }

    // Slider over a progress bar.
    GameObject* sl = node(panel, "m_Volume_Slider", {0.5f, 1}, {0.5f, 1}, {40, -1040}, {640, 48});
    image(sl, "ProgressFrame", kWhite, Image::Type::Sliced);
    s.slider = sl->add_component<Slider>();
    GameObject* fill_area = node(sl, "Fill Area", {0, 0}, {1, 1}, {0, 0}, {-12, -12});
    GameObject* fill = node(fill_area, "Fill", {0, 0}, {0.5f, 1}, {0, 0}, {0, 0});
    image(fill, "ProgressFill", kWhite, Image::Type::Sliced)->raycast_target = false;
    // The handle shares its parent with the fill. Slider measures the pointer along the handle's
    // parent, so the pointer, the fill's end and the handle all use the same 628-wide span.
    GameObject* handle = node(fill_area, "Handle", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {84, 84});
    image(handle, "Star")->raycast_target = false;
    s.slider->set_fill_rect(fill);
    s.slider->set_handle_rect(handle);
    // Replaces the placeholder x anchors given above: the fill's right anchor and both of the
    // handle's become 0.65.
    s.slider->set_value(0.65f);
    GameObject* vol = node(panel, "VolumeIcon", {0.5f, 1}, {0.5f, 1}, {-350, -1040}, {80, 80});
    image(vol, "SoundOn", {0.2f, 0.45f, 0.75f, 1});

    // Count-down (radial fill) beside the slider's end.
    GameObject* cd = node(panel, "Countdown", {0.5f, 1}, {0.5f, 1}, {395, -1040}, {90, 90});
    s.countdown = image(cd, "Freeze", kWhite, Image::Type::Filled);
    s.countdown->fill_method = Image::FillMethod::Radial360;
    s.countdown->fill_amount = 0.7f;

    // Scrolling list with a scroll bar.
    GameObject* sv = node(panel, "m_Rank_Scroll", {0.5f, 0}, {0.5f, 0}, {0, 70}, {880, 440}, {0.5f, 0});
    image(sv, nullptr, {0.99f, 0.86f, 0.66f, 1});
    s.list = sv->add_component<ScrollView>();
    s.list->horizontal = false;
    // Leaves a margin for the scroll bar: the viewport covers x from 10 to 838 of the 880, and the
    // bar covers 854 to 874.
    GameObject* viewport = node(sv, "Viewport", {0, 0}, {1, 1}, {-16, 0}, {-52, -16});
    viewport->add_component<RectMask>();
    // Pivot and anchors sit at the top edge, so the list opens on its first row and extends
    // downwards. The height is 12 rows of 104 = 1248 against a viewport of 424; change it together
    // with the row loop.
    GameObject* content = node(viewport, "Content", {0, 1}, {1, 1}, {0, 0}, {0, 12 * 104.0f}, {0.5f, 1});
    for (int i = 0; i < 12; ++i) {
        const std::string name = "Row" + std::to_string(i + 1);
        // Each row is 96 high on a pitch of 104, which leaves gaps of 8. The last one starts at -8
        // - 11 * 104 = -1152 and ends at -1248, exactly the content's bottom.
        GameObject* row =
            node(content, name.c_str(), {0, 1}, {1, 1}, {0, -8 - i * 104.0f}, {-16, 96}, {0.5f, 1});
        image(row, nullptr, i % 2 ? vec4(1, 0.96f, 0.88f, 1) : vec4(1, 0.92f, 0.78f, 1));
        GameObject* rank = node(row, "Rank", {0, 0.5f}, {0, 0.5f}, {50, 0}, {80, 80});
        label(rank, std::to_string(i + 1), 44, kInk, true);
        GameObject* av = node(row, "Avatar", {0, 0.5f}, {0, 0.5f}, {140, 0}, {80, 80});
        // Eight avatars serve twelve rows, so rows 9 to 12 repeat Avatar1 to Avatar4.
        image(av, ("Avatar" + std::to_string(i % 8 + 1)).c_str())->raycast_target = false;
        static const char* names[] = {"Maya", "Алексей", "ليلى", "小明", "さくら", "Lucas",
                                      "Emma", "Дарья",   "Omar", "李华", "ゆうと", "Chloé"};
        GameObject* nm = node(row, "Name", {0, 0}, {1, 1}, {-20, 0}, {-440, 0});
        Text* t = label(nm, names[i], 40, kInk);
        t->h_align = HAlign::Left;
        GameObject* coin = node(row, "Coin", {1, 0.5f}, {1, 0.5f}, {-190, 0}, {56, 56});
        image(coin, "Coin")->raycast_target = false;
        GameObject* score = node(row, "Score", {1, 0}, {1, 1}, {-80, 0}, {150, 0});
        label(score, std::to_string(9800 - i * 640), 40, kInk, true)->h_align = HAlign::Right;
    }
    s.list->set_content(content);
    // Scroll limits are measured against the masked area, 424 high; without this the scroll view's
    // own 440 would count.
    s.list->set_viewport(viewport);
    GameObject* bar = node(sv, "Scrollbar", {1, 0}, {1, 1}, {-16, 0}, {20, -24});
    image(bar, nullptr, {0.55f, 0.4f, 0.3f, 0.35f});
    auto* sb = bar->add_component<Scrollbar>();
    GameObject* bh = node(bar, "Handle", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    // Presses on the handle go through to the bar, whose object carries the Scrollbar.
    image(bh, nullptr, {0.55f, 0.36f, 0.22f, 0.9f})->raycast_target = false;
    sb->set_handle_rect(bh);
    s.list->set_vertical_scrollbar(sb);

    GameObject* status = node(panel, "Status", {0.5f, 0}, {0.5f, 0}, {0, 560}, {860, 60});
    s.status = label(status, "Tap a button", 38, {0.5f, 0.35f, 0.25f, 1});
    return s;
}

}  // namespace

// Sets up the context, renderer, screen size and UI in that order, then either loops on a window
// or renders a fixed number of frames to a file. Returns 0 on success, 1 when setup or the
// screenshot fails and 2 for bad arguments.
int main(int argc, char** argv) {
    std::string out = "ui_showcase.png";
    int width = 1080, height = 1920, frames = 20;
    bool windowed = false, scroll = false;
    // An option that lacks its value fails the i + 1 < argc test and drops through to the usage
    // message, as an unknown option does.
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--out") && i + 1 < argc)
            out = argv[++i];
        else if (!std::strcmp(argv[i], "--size") && i + 1 < argc)
            std::sscanf(argv[++i], "%dx%d", &width, &height);
        else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc)
            frames = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--window"))
            windowed = true;
        else if (!std::strcmp(argv[i], "--scroll"))
            scroll = true;
        else {
            std::fprintf(
                stderr,
                "usage: ui_showcase [--out FILE.png] [--size WxH] [--frames N] [--window] [--scroll]\n");
            return 2;
        }
    }
    std::string error;
    std::unique_ptr<Window> window;
    std::unique_ptr<OffscreenContext> offscreen;
    if (windowed) {
        WindowConfig config;
        // Half the requested size, so the default 1080x1920 opens as 540x960. The loop below takes
        // the drawing size from the framebuffer instead.
        config.width = width / 2;
        config.height = height / 2;
        window = Window::create(config, &error);
    } else {
        offscreen = OffscreenContext::create(width, height, &error);
    }
    if (!window && !offscreen) {
        std::fprintf(stderr, "ui_showcase: %s\n", error.c_str());
        return 1;
    }
    // Needs the GL context created above. Being declared after it, the renderer is also destroyed
    // before it.
    auto renderer = create_gl_renderer(&error);
    if (!renderer) {
        std::fprintf(stderr, "ui_showcase: %s\n", error.c_str());
        return 1;
    }
    if (offscreen) renderer->set_target_framebuffer(offscreen->framebuffer());
    screen().width = width;
    screen().height = height;
    ui::install(app());
    Showcase s = build();

    // Advances by a fixed 1/60 s whatever the real time, so off-screen animation does not depend
    // on machine speed: the default 20 frames cover a third of a second. Updating comes before
    // drawing so that the picture shows the new state.
    auto frame = [&] {
        app().frame(1.0 / 60);
        renderer->begin_frame(screen().width, screen().height, {0.2f, 0.2f, 0.25f, 1});
        ui::draw(*renderer);
        renderer->end_frame();
    };
    if (window) {
        while (!window->close_requested()) {
            window->poll_events();
            // Read again on each pass, so resizing and displays with more pixels than window units
            // are followed.
            const glm::ivec2 fb = window->framebuffer_size();
            screen().width = fb.x;
            screen().height = fb.y;
            // Queued after polling and before frame(), so this pass's update can see them.
            for (const PointerEvent& e : window->pointer_events()) input().queue(e);
            frame();
            window->swap_buffers();
        }
    } else {
        if (scroll) {
            // Fling the list up a little so that the scroll bar and clipping show.
            Rect r;
            ui::screen_rect(s.list->game_object(), &r);
            const vec2 c = r.center();
            input().queue({PointerEvent::Kind::Press, c});
            frame();
            // One move per frame spreads the drag over time and gives it a speed: 40 pixels in
            // 1/60 s is 2400 pixels per second.
            for (int i = 1; i <= 6; ++i) {
                input().queue({PointerEvent::Kind::Move, c + vec2(0, i * 40.0f)});
                frame();
            }
            // No frame runs here; the first pass of the loop below handles the release, and the
            // inertia plays out over the remaining frames.
            input().queue({PointerEvent::Kind::Release, c + vec2(0, 240)});
        }
        for (int i = 0; i < frames; ++i) frame();
        bool ok = offscreen->screenshot(out);
        std::printf("ui_showcase: %s; %d quads, wrote %s\n", offscreen->description().c_str(),
                    renderer->frame_stats().quads_2d, out.c_str());
        // Done while the renderer and its context still exist, since both are destroyed when main
        // returns.
        ui::release_renderer();
        scene().clear();
        return ok ? 0 : 1;
    }
    ui::release_renderer();
    scene().clear();
    return 0;
}
