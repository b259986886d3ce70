/*
 * Turns the value handed over by the base class into scale, alpha, position or rotation. At first
 * enable each driver starts from the captured pose; a run then calls PrimitiveOperation_Start to
 * build the curve and PrimitiveOperation_UpDate for each step, which shapes the value through
 * Progress before writing it. Each Rese override restores just the property its driver changes, so
 * different drivers on one object do not reset each other. Rotate stands apart and turns its
 * object by frame time alone.
 */
#include "game/toolkit/easy_animation.h"

#include <string>

#include <nlohmann/json.hpp>

#include "engine/assets/template.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"

// ---- Enlarge ----

void EasyAnimation_Enlarge::Easy_Animation_Awake() {
    rectSize = transform().local_scale();
}

void EasyAnimation_Enlarge::PrimitiveOperation_Start() {
    // The drive's length is 1 because the base passes a value from 0 to 1, not seconds. Building
    // it for each run lets a changed easetype take effect at the next start.
    ead = EaseAinmationDrive(1, 0, 1, easetype);
}

bool EasyAnimation_Enlarge::PrimitiveOperation_UpDate(float time) {
    transform().set_local_scale(rectSize * Progress(time));
    return true;
}

void EasyAnimation_Enlarge::Rese() {
    // This is the full size; DriveBegin calls it and then poses value 0 in the same call.
    transform().set_local_scale(initScale);
}

// ---- Fade ----

void EasyAnimation_Fade::Easy_Animation_Awake() {
    eng::GameObject* o = game_object();
    // The first widget found wins, and others on the same object keep their alpha.
    eng::Component* w = o->get_component<eng::CanvasGroup>();
    if (!w) w = o->get_component<eng::Image>();
    if (!w) w = o->get_component<eng::Text>();
    image = w;
    isImage = w != nullptr;
    // Applied at capture, so an element that has not been played yet already shows startAlpha,
    // which is fully transparent by default.
    if (isImage) SetAlpha(startAlpha);
}

void EasyAnimation_Fade::SetAlpha(float a) {
    eng::Component* w = image.get();
    // A canvas group has its own alpha, while Image and Text are reached through Graphic, where w
    // is the alpha and the colour stays as it is. A null widget fails both casts and nothing
    // happens.
    if (auto* g = dynamic_cast<eng::CanvasGroup*>(w))
        g->alpha = a;
    else if (auto* gr = dynamic_cast<eng::Graphic*>(w))
        gr->color.w = a;
}

void EasyAnimation_Fade::PrimitiveOperation_Start() {
    ead = EaseAinmationDrive(1, 0, 1, easetype);
}

bool EasyAnimation_Fade::PrimitiveOperation_UpDate(float time) {
    // A widget removed since the first enable ends the run like a missing one.
    if (isImage && !image) isImage = false;
    // From 0.2 to 0.8, an eased value of 0.5 gives alpha 0.5. Returning false below makes the base
    // end the run at its next step.
    if (isImage) SetAlpha(startAlpha + Progress(time) * (endAlpha - startAlpha));
    return isImage;
}

void EasyAnimation_Fade::Rese() {
    if (isImage) SetAlpha(startAlpha);
}

void EasyAnimation_Fade::load(const nlohmann::json& j, eng::LoadContext& ctx) {
    EasyAnimationTemplateMethod::load(j, ctx);
    ctx.read(j, "startAlpha", startAlpha);
    ctx.read(j, "endAlpha", endAlpha);
    // Testing for "not inside" rather than "outside" also catches NaN, which fails both
    // comparisons.
    for (auto [key, v] : {std::pair{"startAlpha", startAlpha}, std::pair{"endAlpha", endAlpha}})
        if (!(v >= 0 && v <= 1))
            ctx.fail(std::string("field '") + key + "': " + std::to_string(v) + " is outside 0 to 1");
}

// ---- Move ----

void EasyAnimation_Move::start() {
    ComputeSlide();
}

// From the laid-out position (captured at the first enable) and the rectangle: start one width or height
// beside it, and slide straight onto it.
void EasyAnimation_Move::ComputeSlide() {
    // Needs the captured position, so it waits for isInit. It then runs once: a later change of
    // the rectangle's size does not alter the slide.
    if (computed_ || !isInit) return;
    computed_ = true;
    const eng::Rect r = eng::local_rect(game_object());
    const eng::vec3 p = initPostion;
    switch (moveType) {
        // With a place at x = 100 and a width of 300, the slide starts at x = -200 and moves by
        // +300, so value 1 lands on 100.
        case Animation_MoveType::MoveLeftIn:
            nowPos = {p.x - r.w, p.y, p.z};
            vector_To = {r.w, 0, 0};
            break;
        case Animation_MoveType::MoveRightIn:
            nowPos = {p.x + r.w, p.y, p.z};
            vector_To = {-r.w, 0, 0};
            break;
        case Animation_MoveType::MoveTopIn:
            nowPos = {p.x, p.y + r.h, p.z};
            vector_To = {0, -r.h, 0};
            break;
        case Animation_MoveType::MoveBottomIn:
            nowPos = {p.x, p.y - r.h, p.z};
            vector_To = {0, r.h, 0};
            break;
        default:  // a slide given by vector_To, from the laid-out position
            nowPos = p;
            break;
    }
}

void EasyAnimation_Move::PrimitiveOperation_Start() {
    ComputeSlide();  // a play before the component's first frame
    ead = EaseAinmationDrive(1, 0, 1, easetype);
}

bool EasyAnimation_Move::PrimitiveOperation_UpDate(float time) {
    transform().set_local_position(nowPos + vector_To * Progress(time));
    return true;
}

void EasyAnimation_Move::Rese() {
    // Resets to the laid-out place, not to the start of the slide.
    transform().set_local_position(initPostion);
}

void EasyAnimation_Move::load(const nlohmann::json& j, eng::LoadContext& ctx) {
    EasyAnimationTemplateMethod::load(j, ctx);
    if (auto it = j.find("moveType"); it != j.end()) {
        static const char* const kNames[] = {"MoveLeftIn", "MoveRightIn", "MoveTopIn", "MoveBottomIn"};
        // Stays -1 for an unknown name or a wrong JSON type, so both reach the range check below.
        // Names must match exactly, and their order here must follow the enum because the index
        // becomes the value.
        int v = -1;
        if (it->is_string()) {
            for (int i = 0; i < 4; ++i)
                if (it->get<std::string>() == kNames[i]) v = i;
        } else if (it->is_number_integer()) {
            v = it->get<int>();
        }
        if (v < 0 || v > 3)
            ctx.fail("field 'moveType': expected MoveLeftIn, MoveRightIn, MoveTopIn or MoveBottomIn");
        moveType = static_cast<Animation_MoveType>(v);
    }
    ctx.read(j, "vector_To", vector_To);
}

// ---- Rotate (driver) ----

void EasyAnimation_Rotate::Easy_Animation_Awake() {
    // Euler angles let an increment go past a full turn: 720 on one axis spins twice, which a
    // blend between two quaternions could not express.
    lastRotation = eng::quat_to_euler(initRotation);
}

void EasyAnimation_Rotate::PrimitiveOperation_Start() {
    ead = EaseAinmationDrive(1, 0, 1, easetype);
}

bool EasyAnimation_Rotate::PrimitiveOperation_UpDate(float time) {
    // Captured 30 plus an increment of 90 at eased value 0.5 gives 75 degrees.
    transform().set_local_euler_angles(lastRotation + incrementRotate * Progress(time));
    return true;
}

void EasyAnimation_Rotate::Rese() {
    transform().set_local_rotation(initRotation);
}

void EasyAnimation_Rotate::load(const nlohmann::json& j, eng::LoadContext& ctx) {
    EasyAnimationTemplateMethod::load(j, ctx);
    ctx.read(j, "incrementRotate", incrementRotate);
}

// ---- Rotate (steady spin) ----

void Rotate::start() {
    angle = transform().euler_angles();
}

void Rotate::update() {
    // A frame of 0.02 s adds 2 degrees. The angle is kept in the field rather than read back,
    // since converting a rotation to Euler angles can return a different but equal set.
    angle.y += 100 * eng::time().delta;
    transform().set_euler_angles(angle);
}
