/*
 * Lets scripts act on interface objects by path instead of by pixel. Each command that takes a
 * path resolves it to a live object; click and where then lay the interface out and work from the
 * object's screen rectangle. Rectangles stay in the engine's bottom-left coordinates inside this
 * code and are flipped only when printed, so click can queue its events unconverted. A path or
 * object that cannot be used is reported by throwing DriverError, which fails the script line.
 */
#include "engine/driver/ui_commands.h"

#include <cmath>
#include <ostream>

#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/scene.h"
#include "engine/driver/driver.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/label.h"
#include "engine/ui/ui.h"

namespace eng {

// The path is tried as written first, so "Canvas/Menu/Play" and "Menu/Play" can name the same
// object. With the short form, the first canvas in root order that has a match wins.
GameObject* find_ui_object(std::string_view path) {
    if (GameObject* o = scene().find(path)) return o;
    // Paths may leave out the canvas: look under every root object that carries a canvas.
    for (auto& root : scene().roots())
        if (root->get_component<Canvas>() && !root->is_destroyed())
            if (GameObject* o = root->find(path)) return o;
    return nullptr;
}

namespace {

// Treats a destroyed object as missing. Inactive ones pass, because text reports on them; click
// and where refuse them later.
GameObject* require(const std::string& path) {
    GameObject* o = find_ui_object(path);
    if (!o || o->is_destroyed()) throw DriverError("no interface object '" + path + "'");
    return o;
}

// Rounded to hundredths so the printed figures stay short and stable.
double rounded(float v) {
    // Widened to double before scaling: 33.3333 becomes 3333.33, then 3333, then 33.33.
    return std::round(static_cast<double>(v) * 100.0) / 100.0;
}

std::string describe(vec2 p) {
    // Driver coordinates are top-left pixels.
    return "(" + std::to_string(int(std::lround(p.x))) + ", " +
           std::to_string(int(std::lround(Driver::flip_y(p.y)))) + ")";
}

// The laid-out screen rectangle of an active interface object; PATH names it in the errors.
Rect active_screen_rect(GameObject* o, const std::string& path) {
    // The order matters: layout has to run before the rectangle is read, or changes since the last
    // layout would be missed.
    if (!o->active_in_hierarchy()) throw DriverError("'" + path + "' is inactive");
    ui::layout();
    Rect r;
    if (!ui::screen_rect(o, &r)) throw DriverError("'" + path + "' is not on an active canvas");
    return r;
}

}  // namespace

// click holds a reference to the driver because it runs frames. The other handlers only read the
// scene and print.
void register_ui_commands(Driver& driver) {
    driver.add_command("click", "PATH", "tap the centre of the active interface object at PATH",
                       [&driver](const Driver::Args& a, std::ostream&) {
                           GameObject* o = require(a[0]);
                           const vec2 c = active_screen_rect(o, a[0]).center();
                           // The hit test comes before any event is queued, so a refused click
                           // leaves no input behind. is_child_of() counts the object itself, so a
                           // direct hit passes.
                           GameObject* top = event_system().element_under(c);
                           // The tap must land on the object, a part of it, or the element it belongs to (a
                           // caption that takes no taps passes them to its button).
                           const bool reaches = top && (top->transform().is_child_of(&o->transform()) ||
                                                        o->transform().is_child_of(&top->transform()));
                           if (!reaches) {
                               throw DriverError("'" + a[0] + "' is covered at " + describe(c) + " by " +
                                                 (top ? "'" + top->transform().path() + "'"
                                                      : std::string("nothing that takes taps")));
                           }
                           // Press and release get a frame each and share the point computed
                           // before the press, even if the object moves in between.
                           input().queue({PointerEvent::Kind::Press, c});
                           driver.frames(1);
                           input().queue({PointerEvent::Kind::Release, c});
                           driver.frames(1);
                       });
    driver.add_command("where", "PATH", "print the centre and size of the interface object at PATH",
                       [](const Driver::Args& a, std::ostream& out) {
                           GameObject* o = require(a[0]);
                           const Rect r = active_screen_rect(o, a[0]);
                           const vec2 c = r.center();
                           // The ordered form keeps the keys as inserted; plain json would sort
                           // them and put "h" first.
                           nlohmann::ordered_json j;
                           j["path"] = a[0];
                           // The centre is given in top-left pixels, the form tap takes.
                           j["x"] = rounded(c.x);
                           j["y"] = rounded(Driver::flip_y(c.y));
                           j["w"] = rounded(r.w);
                           j["h"] = rounded(r.h);
                           out << Driver::json_line(j) << "\n";
                       });
    driver.add_command("ui-rects", "",
                       "print every active button and label with text on a screen canvas and its rectangle "
                       "(x, y top-left, w, h), and the screen's safe insets, as one JSON line",
                       [](const Driver::Args&, std::ostream& out) {
                           // One layout serves the whole listing, since nothing below changes the
                           // interface.
                           ui::layout();
                           nlohmann::ordered_json items = nlohmann::ordered_json::array();
                           for (auto& root : scene().roots()) {
                               if (root->is_destroyed() || !root->active_in_hierarchy()) continue;
                               const Canvas* c = root->get_component<Canvas>();
                               // Only canvases on root objects are considered, and of those only
                               // the screen-space ones.
                               if (!c || c->render_mode != Canvas::RenderMode::ScreenSpace) continue;
                               // Leaves out an object that is inactive or has no screen rectangle,
                               // where the where command would throw, so one hidden button does
                               // not fail the listing.
                               auto add = [&](GameObject* o, const char* kind) {
                                   Rect r;
                                   if (!o->active_in_hierarchy() || !ui::screen_rect(o, &r)) return;
                                   nlohmann::ordered_json j;
                                   j["path"] = o->transform().path();
                                   j["kind"] = kind;
                                   j["x"] = rounded(r.x);
                                   // The engine's y is the bottom edge, so the top edge is y + h
                                   // before the flip: at a height of 1920, y 100 and h 50 print as
                                   // 1770.
                                   j["y"] = rounded(Driver::flip_y(r.y + r.h));
                                   j["w"] = rounded(r.w);
                                   j["h"] = rounded(r.h);
                                   items.push_back(j);
                               };
                               // Within a canvas the buttons come before the labels. A button's
                               // caption is listed again as a text item of its own.
                               for (Button* b : root->get_components_in_children<Button>())
                                   add(b->game_object(), "button");
                               for (Text* t : root->get_components_in_children<Text>())
                                   if (!t->text().empty()) add(t->game_object(), "text");
                           }
                           const vec4 s = screen().safe_insets;
                           nlohmann::ordered_json j;
                           // A braced list of numbers becomes a JSON array.
                           j["screen"] = {screen().width, screen().height};
                           j["safeInsets"] = {rounded(s.x), rounded(s.y), rounded(s.z), rounded(s.w)};
                           j["items"] = items;
                           out << Driver::json_line(j) << "\n";
                       });
    driver.add_command("text", "PATH", "print whether the object at PATH is active, and its label",
                       [](const Driver::Args& a, std::ostream& out) {
                           // There is no activity check or layout here, so this also works on a
                           // hidden object.
                           GameObject* o = require(a[0]);
                           nlohmann::json j;
                           j["path"] = a[0];
                           j["active"] = o->active_in_hierarchy();
                           Text* t = o->get_component<Text>();
                           // The object's own label is preferred; otherwise one below it is used,
                           // so the path of a button gives its caption.
                           if (!t) t = o->get_component_in_children<Text>(true);
                           // null means there is no label at all, as opposed to "" for an empty
                           // one.
                           j["text"] = t ? nlohmann::json(t->text()) : nlohmann::json(nullptr);
                           out << Driver::json_line(j) << "\n";
                       });
}

}  // namespace eng
