#pragma once
// Ease animation drivers: the base component that panels play when they open and close.
//
// EasyAnimationTemplateMethod owns the timing of one run (duration, direction, there-and-back, loop,
// listeners) and drives a normalised value v from 0 to 1 (1 to 0 when isReverse); subclasses turn v,
// shaped by the ease curve, into a pose (see easy_animation.h). Panels open with isReverse = false and
// Play(), and close with isReverse = true and Play().
//
// How a run is stepped. Play() does the first step at once (reset, start, pose for v = 0 and then for
// the first v), and update() does one step per later frame on scaled game time, so a run waits while
// the time scale is 0, like the panels' 0.5 s close. The drive is a small state machine, not a
// routine: the per-frame step allocates nothing, and a step is never taken twice in one frame even
// when Play() runs before this component's update in the same frame (frames are told apart by
// their real time, which also differs between a command run between frames and the next frame). A run ends by
// itself, by Stop() or by the element being disabled; all three apply the end pose and call the end listeners
// once.
#include <functional>
#include <optional>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {
class LoadContext;
}

// clang-format off
enum class EaseActionMethod : int {
    Linear, Spring,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InSine, OutSine, InOutSine,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBounce, OutBounce, InOutBounce,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
};
// clang-format on

enum class PlayActionType : int { On_Start = 0, On_End = 1 };

// The curve name ("InOutBack"), and the curve with a name (case-insensitive) or nothing.
const char* EaseActionMethodName(EaseActionMethod m);
std::optional<EaseActionMethod> EaseActionMethodFromName(const std::string& name);

class EaseAction {
public:
    // The curve value at x for start 0 and end 1. Linear and Spring clamp x to 0..1; the others do not,
    // so Back and Elastic overshoot. A value outside the enumeration returns x.
    static float GetEaseAction(EaseActionMethod type, float x);
};

// The eased value of one run.
class EaseAinmationDrive {
public:
    float maxTime = 1;
    float startNum = 0;
    float overNum = 1;
    eng::vec3 startVector{0};
    eng::vec3 overVector{1};
    EaseActionMethod easeType = EaseActionMethod::Linear;

    EaseAinmationDrive() = default;
    EaseAinmationDrive(float maxTime, float startNum, float overNum, EaseActionMethod easeType);
    // The curve at startNum + (time / maxTime) × (overNum − startNum), time clamped to 0..maxTime.
    float getProgress(float time) const;
};

class EasyAnimationTemplateMethod : public eng::Component {
public:
    using Action = std::function<void()>;
    using ListenerId = int;

    bool isAutoPlay = false;                                  // rPlay() whenever the element is enabled
    bool isReverse = false;                                   // run the value from 1 down to 0 (closing)
    bool isBack = false;                                      // there and back: run back after the end
    bool isLoop = false;                                      // start again after every end
    EaseActionMethod easetype = EaseActionMethod::InOutBack;  // easing curve
    float animationTime = 0.5f;                               // seconds of one run (0.01 to 4)
    float animationNowTime = 0;                               // seconds into the current run
    std::optional<EaseAinmationDrive> ead;                    // the drive of the current run
    eng::vec3 initPostion{0};                                 // local position at the first enable
    eng::quat initRotation{1, 0, 0, 0};                       // local rotation at the first enable
    eng::vec3 initScale{1};                                   // local scale at the first enable
    float playSpeed = 1;                                      // +1 forward, -1 on the way back
    bool isInit = false;                                      // the captures have been made
    bool isPlaying = false;                                   // a run is in progress

    // Starts a run unless one is running or the element is not active. A running play is never
    // restarted or reversed by Play().
    virtual void Play();
    // Resets the pose, then Play().
    void rPlay();
    // Ends a running play at once (end pose, end listeners).
    void Stop();

    // Listeners called when a play starts (On_Start) or ends (On_End). The id removes it again; removing
    // from inside a listener is safe.
    ListenerId addListener(Action action, PlayActionType type);
    void removeListener(ListenerId id, PlayActionType type);

    // Template fields: {"isAutoPlay", "isReverse", "isBack", "isLoop", "easetype": "InOutBack" (or its
    // number), "animationTime": 0.5}.
    void load(const nlohmann::json& j, eng::LoadContext& ctx);

protected:
    virtual void Easy_Animation_Awake() {}
    // Applies the pose for value `time` (0..1); returns whether the run goes on.
    virtual bool PrimitiveOperation_UpDate(float time) {
        (void)time;
        return false;
    }
    virtual void PrimitiveOperation_Start() {}
    // Restores the captured pose: local scale, rotation, then position.
    virtual void Rese();

    // The eased value for v with the run's drive (or the curve alone before any run).
    float Progress(float v) const;

    void on_enable() override;
    void on_disable() override;
    void update() override;

    void TemplateMethod();
    void play_end();

private:
    enum class Drive { None, Step, End };  // idle, step next frame, end next frame
    struct Listener {
        ListenerId id;
        Action action;
    };

    void Capture();
    void DriveBegin();
    void DriveApply();
    void DriveAdvance();
    void DriveEnd();
    static void Call(std::vector<Listener>& list);

    Drive drive_ = Drive::None;
    bool runReverse_ = false;  // isReverse as it was when the run began: a run keeps its direction
    double step_time_ = -1;    // real time of the frame of the last step: one step per frame at most
    std::vector<Listener> start_Actions;
    std::vector<Listener> end_Actions;
    ListenerId next_listener_ = 1;
};
