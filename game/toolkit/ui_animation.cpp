/*
 * Plays one preset animation, chosen by animtype, on a UI object. awake captures the resting
 * position, size, scale and start speeds once; on_enable puts the object in its start pose and,
 * with autoPlay, calls StartPlay; update then advances it through Step each frame. isstart says
 * that a play is running, state whether it is still moving, and isplaydone that it has finished.
 * Step accelerates the speed fields in place, so StartPlay restores them from the captured copies.
 */
#include "game/toolkit/ui_animation.h"

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

#include "engine/assets/template.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"

namespace {

// The position in this table is the enum value: load casts the index to AnimationType and
// AnimationTypeName indexes with it, so the order must match the enum.
constexpr std::array<const char*, 17> kTypeNames = {
    "None",    "MoveLeftIn", "MoveRightIn", "MoveTopIn", "MoveBottomIn", "ZoomIn",
    "ZoomOut", "Bounce",     "RotateZ",     "Forward",   "Alpha",        "Gravity",
    "RotateY", "MoveX",      "RotatePPZ",   "Bubble",    "RotateIn"};

float z_angle(const eng::Transform& tr) {
    return tr.local_euler_angles().z;  // read back in 0..360
}

// Angles read back from a rotation carry float noise: 20 − 20 may read 0.0001.
constexpr float kAngleNoise = 1e-3f;

}  // namespace

const char* AnimationTypeName(AnimationType t) {
    // A negative value turns into a huge size_t, so the one upper bound check below covers both
    // ends.
    const auto i = static_cast<size_t>(t);
    return i < kTypeNames.size() ? kTypeNames[i] : "None";
}

// ---- capture and start pose ----

void UIAnimation::awake() {
    // A second capture could take a pose from the middle of an animation as the resting place, so
    // it happens once.
    if (!_initdata) {
        initSrcData();
        _initdata = true;
    }
}

void UIAnimation::initSrcData() {
    recttransform = game_object()->get_component<eng::RectTransform>();
    const eng::Rect r = eng::local_rect(game_object());
    srcrectw = r.w;
    srcrecth = r.h;
    const eng::vec2 p = Position();
    srcposx = p.x;
    srcposy = p.y;
    const eng::vec3 s = transform().local_scale();
    srcscalex = s.x, srcscaley = s.y, srcscalez = s.z;
    const eng::vec3 e = transform().local_euler_angles();
    srcrotatex = e.x, srcrotatey = e.y, srcrotatez = e.z;
    // An Image is preferred over a Text when the object has both. With neither, colorobj stays
    // empty and an Alpha play ends on its first step.
    eng::Graphic* g = game_object()->get_component<eng::Image>();
    if (!g) g = game_object()->get_component<eng::Text>();
    colorobj = g;
    // These copies are the start speeds of later plays. load must have filled the fields by now,
    // and a speed field changed afterwards is overwritten by the next StartPlay.
    _mvoespeed = movespeed;
    _rotatespeed = rotatespeed;
    _alphspeed = alphspeed;
    _scalespeed = scalespeed;
    _bouncespeed = bouncespeed;
    _bouncestep = 0;
    set_enabled(true);
}

// Reads the anchored position when there is a RectTransform and the local position otherwise.
// SetPosition chooses the same way, so captured and written values share one coordinate space.
eng::vec2 UIAnimation::Position() const {
    if (eng::RectTransform* rt = recttransform.get()) return rt->anchored_position();
    return eng::vec2(transform().local_position());
}

void UIAnimation::SetPosition(eng::vec2 p) {
    if (eng::RectTransform* rt = recttransform.get()) {
        rt->set_anchored_position(p);
        return;
    }
    // Positions here are two-dimensional, so the object's own z is read back and kept.
    const eng::vec3 lp = transform().local_position();
    transform().set_local_position({p.x, p.y, lp.z});
}

void UIAnimation::SetWidgetAlpha() {
    // alpha_ runs from 255 down to 0, and the clamp shows anything above 1 as fully opaque.
    if (eng::Graphic* g = colorobj.get()) g->color.w = eng::clamp01(alpha_);
}

void UIAnimation::on_enable() {
    ApplyStartPose();
    if (autoPlay) StartPlay();
}

// Places the object where a play of animtype begins, using the values captured by awake. Slides
// start one own width or height away from the resting place: with srcposx 100 and a width of 300,
// MoveLeftIn starts at -200 and MoveRightIn at 400.
void UIAnimation::ApplyStartPose() {
    eng::Transform& tr = transform();
    switch (animtype) {
        case AnimationType::MoveLeftIn:
        case AnimationType::MoveX:
            startposx = srcposx - srcrectw;
            SetPosition({startposx, srcposy});
            break;
        case AnimationType::MoveRightIn:
            startposx = srcposx + srcrectw;
            SetPosition({startposx, srcposy});
            break;
        case AnimationType::MoveTopIn:
            startposy = srcposy + srcrecth;
            SetPosition({srcposx, startposy});
            break;
        case AnimationType::MoveBottomIn:
            startposy = srcposy - srcrecth;
            SetPosition({srcposx, startposy});
            break;
        case AnimationType::ZoomIn:
            tr.set_local_scale(eng::vec3(0));
            break;
        case AnimationType::ZoomOut:
            tr.set_local_scale({srcscalex, srcscaley, srcscalez});
            break;
        case AnimationType::Bounce:
            // The scale is left alone, so a bounce grows from whatever scale the object has now.
            bounncstep = 0;
            bounceiter = 0;
            break;
        case AnimationType::RotateZ:
            tr.set_local_euler_angles(eng::vec3(0));
            break;
        case AnimationType::Alpha:
            // 255, not 1: the fade then stays opaque until it has come down to 1.
            alpha_ = 255;
            SetWidgetAlpha();
            break;
        case AnimationType::RotatePPZ:
            tr.set_local_euler_angles(eng::vec3(0));
            rotateppzstep = 0;
            rotateppziter = 0;
            break;
        case AnimationType::RotateIn:
            if (eng::GameObject* s = swing.get()) s->set_active(true);
            // The angle -180 reads back as 180, from where Step counts down to 0.
            if (eng::GameObject* p = panel.get()) p->transform().set_local_euler_angles({0, 0, -180});
            break;
        default:
            break;
    }
}

// ---- playing ----

void UIAnimation::StartPlay() {
    // Resets speeds and flags but not the pose. Without ApplyStartPose first, a slide already at
    // its resting place would arrive again on its first step.
    _bouncestep = 0;
    isplaydone = false;
    isstart = true;
    movespeed = _mvoespeed;
    rotatespeed = _rotatespeed;
    alphspeed = _alphspeed;
    scalespeed = _scalespeed;
    bouncespeed = _bouncespeed;
    state = AnimationState::Play;
}

void UIAnimation::SetAnimData(AnimationType t) {
    animtype = t;
    // Plays at once only with autoPlay; otherwise this sets the new start pose and leaves starting
    // to StartPlay.
    on_enable();
}

bool UIAnimation::IsSlide() const {
    switch (animtype) {
        case AnimationType::MoveLeftIn:
        case AnimationType::MoveRightIn:
        case AnimationType::MoveTopIn:
        case AnimationType::MoveBottomIn:
        case AnimationType::MoveX:
            return true;
        default:
            return false;
    }
}

void UIAnimation::update() {
    if (isstart) {
        // Read before Step, which switches state to Ended in the arrival frame; that frame must
        // not count as a settling one.
        const bool wasMoving = state == AnimationState::Play;  // false: a slide is settling
        const AnimationState s = Step();
        bool ended;
        switch (animtype) {
            case AnimationType::None:
            case AnimationType::Forward:
            case AnimationType::Gravity:
            case AnimationType::RotateY:
            case AnimationType::Bubble:
                ended = false;  // nothing moves; such a play never finishes
                break;
            default:
                ended = s == AnimationState::Ended;
        }
        if (ended && IsSlide()) {
            // Two frames on the place after the arrival frame; the speed still grows.
            if (!wasMoving) {
                ++_bouncestep;
                movespeed += addspeed * eng::time().delta;
            }
            ended = _bouncestep >= 2;
        }
        // A slide that arrives in frame n has _bouncestep 1 in n + 1 and 2 in n + 2, where it is
        // reported done. Other types finish in the frame in which Step ends them.
        isplaydone = ended;
        isstart = !isplaydone;
    } else if (isloop) {
        ApplyStartPose();
        StartPlay();
    }
}

// Advances the pose by one frame and returns the state. Once ended it changes nothing, so the
// final pose holds. Speeds are added whole on each call, and the add-speeds are per second:
// movespeed 10 with addspeed 50 and 0.02 s frames moves 10, then 11, then 12.
AnimationState UIAnimation::Step() {
    if (state != AnimationState::Play) return state;
    const float dt = eng::time().delta;
    eng::Transform& tr = transform();
    // Sets the state and nothing else; the case runs on and still writes its final pose.
    auto end = [&] { state = AnimationState::Ended; };
    switch (animtype) {
        case AnimationType::MoveLeftIn:
        case AnimationType::MoveRightIn:
        case AnimationType::MoveTopIn:
        case AnimationType::MoveBottomIn:
        case AnimationType::MoveX: {
            eng::vec2 p = Position();
            switch (animtype) {
                case AnimationType::MoveLeftIn:
                    p.x += movespeed;
                    // The comma keeps both actions under the if. From 95 with speed 10 and srcposx
                    // 100, the sum 105 is pulled back to 100, so the object rests exactly on its
                    // place.
                    if (p.x >= srcposx) p.x = srcposx, end();
                    break;
                case AnimationType::MoveRightIn:
                    p.x -= movespeed;
                    if (p.x <= srcposx) p.x = srcposx, end();
                    break;
                case AnimationType::MoveTopIn:
                    p.y -= movespeed;
                    if (p.y <= srcposy) p.y = srcposy, end();
                    break;
                case AnimationType::MoveBottomIn:
                    p.y += movespeed;
                    if (p.y >= srcposy) p.y = srcposy, end();
                    break;
                default:  // MoveX
                    p.x += movespeed;
                    // Unlike MoveLeftIn, this stops at the object's width, not at srcposx: with
                    // srcposx 0 and a width of 300 it travels from -300 to 300.
                    if (p.x >= srcrectw) p.x = srcrectw, end();
                    break;
            }
            SetPosition(p);
            movespeed += addspeed * dt;
            break;
        }
        case AnimationType::ZoomIn: {
            eng::vec3 s = tr.local_scale() + eng::vec3(scalespeed);
            // The x axis decides for all three, and the end scale is 1 whatever was captured. A
            // constant scalespeed of 0.25 takes four steps from 0.
            if (s.x >= 1) s = eng::vec3(1), end();
            tr.set_local_scale(s);
            scalespeed += scaleaddspeed * dt;
            break;
        }
        case AnimationType::ZoomOut: {
            eng::vec3 s = tr.local_scale() - eng::vec3(scalespeed);
            // Shrinks from the captured scale; when x reaches 0 all the axes are set to 0
            // together.
            if (s.x <= 0) s = eng::vec3(0), end();
            tr.set_local_scale(s);
            scalespeed += scaleaddspeed * dt;
            break;
        }
        case AnimationType::Alpha:
            if (!colorobj) {
                end();
                break;
            }
            // With alphspeed 5 and no acceleration, 50 steps leave alpha_ at 5, still drawn
            // opaque, and step 51 brings it to 0.
            alpha_ -= alphspeed;
            if (alpha_ <= 0) alpha_ = 0, end();
            SetWidgetAlpha();
            alphspeed += alphaddspeed * dt;
            break;
        case AnimationType::RotateZ: {
            const float z = z_angle(tr) + rotatespeed;
            // A full turn counts up from 0. The margin lets a sum such as 359.9999 count as
            // complete instead of costing another step.
            if (z >= 360 - kAngleNoise) {
                tr.set_local_euler_angles(eng::vec3(0));
                end();
            } else {
                tr.set_local_euler_angles({0, 0, z});
            }
            rotatespeed += rotateaddspeed * dt;
            break;
        }
        case AnimationType::RotateIn: {
            eng::GameObject* p = panel.get();
            if (!p) {
                end();
                break;
            }
            const float z = z_angle(p->transform()) - rotatespeed;
            // Must stop here: a negative angle would read back just below 360 and send the panel
            // round again.
            if (z <= kAngleNoise) {
                p->transform().set_local_euler_angles(eng::vec3(0));
                // swing is visible during the play, switched on by ApplyStartPose, and hidden once
                // the panel is upright.
                if (eng::GameObject* s = swing.get()) s->set_active(false);
                end();
            } else {
                p->transform().set_local_euler_angles({0, 0, z});
            }
            rotatespeed += rotateaddspeed * dt;
            break;
        }
        case AnimationType::Bounce: {
            eng::vec3 s = tr.local_scale();
            // Step 0 grows to bouncesize and step 1 shrinks to 1, which counts one bounce. From
            // scale 1 with bouncesize 1.5 and a constant bouncespeed of 0.25, the scales are 1.25,
            // 1.5, 1.25 and 1, four steps a bounce.
            if (bounncstep == 0) {
                s += eng::vec3(bouncespeed);
                if (s.x >= bouncesize) s = eng::vec3(bouncesize), bounncstep = 1;
            } else {
                s -= eng::vec3(bouncespeed);
                if (s.x <= 1) s = eng::vec3(1), bounncstep = 0, ++bounceiter;
            }
            tr.set_local_scale(s);
            bouncespeed += bounceaddspeed * dt;
            if (bounceiter >= bouncecount) end();
            break;
        }
        case AnimationType::RotatePPZ: {
            // A pendulum between +rotateangle and -rotateangle: the angle reads back in 0..360, so
            // take the far half as negative to swing on through 0 instead of snapping across it.
            float z = z_angle(tr);
            // A reading of 350 becomes -10. rotateangle has to stay below 180, since a larger
            // positive angle would be taken as negative here.
            if (z > 180) z -= 360;
            if (rotateppzstep == 0) {
                z += rotatespeed;
                if (z >= rotateangle) z = rotateangle, rotateppzstep = 1;
            } else {
                z -= rotatespeed;
                // A swing is counted at the negative end. With rotateangle 30 the first goes from
                // 0 to 30 to -30, and later ones from -30 to 30 and back.
                if (z <= -rotateangle) z = -rotateangle, rotateppzstep = 0, ++rotateppziter;
            }
            // When the last swing is counted the object goes straight to 0 and is not drawn at
            // -rotateangle.
            if (rotateppziter < rotatecount) {
                tr.set_local_euler_angles({0, 0, z});
            } else {
                tr.set_local_euler_angles(eng::vec3(0));
                end();
            }
            rotatespeed += rotateaddspeed * dt;
            break;
        }
        default:
            break;  // None, Forward, Gravity, RotateY, Bubble: nothing moves
    }
    return state;
}

// ---- template fields ----

void UIAnimation::load(const nlohmann::json& j, eng::LoadContext& ctx) {
    // Takes a name or its index, so "Bounce" and 7 mean the same; without the field animtype keeps
    // its value. v stays -1 for an unknown name or another JSON type, so the range check catches
    // those along with bad numbers.
    if (auto it = j.find("animtype"); it != j.end()) {
        int v = -1;
        if (it->is_string()) {
            for (size_t i = 0; i < kTypeNames.size(); ++i)
                if (it->get<std::string>() == kTypeNames[i]) v = int(i);
        } else if (it->is_number_integer()) {
            v = it->get<int>();
        }
        if (v < 0 || v >= int(kTypeNames.size()))
            ctx.fail("field 'animtype': no animation type '" + it->dump() + "'");
        animtype = static_cast<AnimationType>(v);
    }
    // These write the live speed fields, which initSrcData later copies as start speeds. The keys
    // are spelled exactly like the fields, "alphspeed" included, and template data has to match.
    ctx.read(j, "movespeed", movespeed);
    ctx.read(j, "addspeed", addspeed);
    ctx.read(j, "rotateangle", rotateangle);
    ctx.read(j, "rotatecount", rotatecount);
    ctx.read(j, "rotatespeed", rotatespeed);
    ctx.read(j, "rotateaddspeed", rotateaddspeed);
    ctx.read(j, "bouncesize", bouncesize);
    ctx.read(j, "bouncecount", bouncecount);
    ctx.read(j, "alphspeed", alphspeed);
    ctx.read(j, "alphaddspeed", alphaddspeed);
    ctx.read(j, "scalespeed", scalespeed);
    ctx.read(j, "scaleaddspeed", scaleaddspeed);
    ctx.read(j, "bouncespeed", bouncespeed);
    ctx.read(j, "bounceaddspeed", bounceaddspeed);
    ctx.read(j, "isloop", isloop);
    ctx.read(j, "autoPlay", autoPlay);
    // Both are used by RotateIn: panel is the object that turns, and swing may be left empty,
    // while a play without panel ends at once.
    ctx.ref(j, "panel", panel);
    ctx.ref(j, "swing", swing);
}
