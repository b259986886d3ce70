#pragma once
// UIAnimation: one motion from a fixed set that an interface element plays when it becomes visible.
//
// The motion moves a fixed amount every frame (a speed in units per frame) and the speed grows by its
// acceleration × the frame's scaled time, so a motion still moves while the time scale is 0 but stops
// accelerating. It snaps to its end value on arrival. The element's own layout (anchored position, size,
// scale, rotation) is captured once, so every showing starts from the authored layout. Slides end with a
// two-frame settle on their place; the motions None, Forward, Gravity, RotateY and Bubble do nothing and
// never report done.
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace eng {
class GameObject;
class Graphic;
class LoadContext;
class RectTransform;
}  // namespace eng

enum class AnimationType : int {
    None = 0,
    MoveLeftIn = 1,
    MoveRightIn = 2,
    MoveTopIn = 3,
    MoveBottomIn = 4,
    ZoomIn = 5,
    ZoomOut = 6,
    Bounce = 7,
    RotateZ = 8,
    Forward = 9,
    Alpha = 10,
    Gravity = 11,
    RotateY = 12,
    MoveX = 13,
    RotatePPZ = 14,
    Bubble = 15,
    RotateIn = 16,
};

enum class AnimationState : int { Start = 0, Play = 1, Bounce = 2, Ended = 3 };

const char* AnimationTypeName(AnimationType t);

class UIAnimation : public eng::Component {
public:
    // Settings (from the template).
    AnimationType animtype = AnimationType::MoveLeftIn;  // the motion
    float movespeed = 50;                                // slide, units per frame
    float addspeed = 0;                                  // slide acceleration, per frame per second
    float rotateangle = 0;                               // RotatePPZ swing amplitude, degrees
    int rotatecount = 0;                                 // RotatePPZ swings
    float rotatespeed = 0;                               // turn, degrees per frame
    float rotateaddspeed = 0;                            // turn acceleration
    float bouncesize = 0;                                // Bounce peak scale
    int bouncecount = 0;                                 // Bounce pulses
    eng::Ref<eng::GameObject> panel;                     // turned by RotateIn
    eng::Ref<eng::GameObject> swing;                     // shown during RotateIn
    float alphspeed = 0;                                 // fade, alpha units per frame (255 = opaque)
    float alphaddspeed = 0;                              // fade acceleration
    float scalespeed = 0;                                // zoom, scale units per frame
    float scaleaddspeed = 0;                             // zoom acceleration
    float bouncespeed = 0;                               // pulse, scale units per frame
    float bounceaddspeed = 0;                            // pulse acceleration
    bool isloop = false;                                 // restart when finished
    bool autoPlay = false;                               // start when the element becomes visible

    // Working state.
    int rotateppzstep = 0, rotateppziter = 0;  // RotatePPZ phase (0 rising, 1 falling), swings done
    int bounncstep = 0, bounceiter = 0;        // Bounce phase (0 growing, 1 shrinking), pulses done
    bool isplaydone = false;                   // the last play finished
    bool isstart = false;                      // a play is running
    AnimationState state = AnimationState::Start;
    float srcposx = 0, srcposy = 0;      // own anchored position
    float startposx = 0, startposy = 0;  // where a slide starts
    float srcrectw = 0, srcrecth = 0;    // own rectangle size
    float srcscalex = 1, srcscaley = 1, srcscalez = 1;
    float srcrotatex = 0, srcrotatey = 0, srcrotatez = 0;
    float _mvoespeed = 0, _rotatespeed = 0, _alphspeed = 0, _scalespeed = 0, _bouncespeed = 0;
    int _bouncestep = 0;              // frames of a slide's settle
    bool _initdata = false;           // the source values are captured
    eng::Ref<eng::Graphic> colorobj;  // faded by Alpha: the image, or the text
    eng::Ref<eng::RectTransform> recttransform;

    // Starts a play from the current pose (no start pose).
    void StartPlay();
    // Switches the motion and does what becoming visible does (start pose, auto start).
    void SetAnimData(AnimationType t);
    bool GetAnimIsDone() const { return isplaydone; }

    // Template fields: every setting above by name; "animtype" takes the motion's name or number,
    // "panel" and "swing" an object path (under this element, else under the template's root).
    void load(const nlohmann::json& j, eng::LoadContext& ctx);

protected:
    void awake() override;
    void on_enable() override;
    void update() override;

private:
    void initSrcData();
    void ApplyStartPose();
    AnimationState Step();  // one frame of the running motion
    bool IsSlide() const;
    eng::vec2 Position() const;
    void SetPosition(eng::vec2 p);
    void SetWidgetAlpha();
    float alpha_ = 255;  // the fade's own value; the widget gets it clamped to 0..1
};
