/*
 * Runs an animation as a small state machine stepped by update. Play leads through TemplateMethod,
 * which captures the pose and calls the start listeners, to DriveBegin, which applies the first
 * pose; later frames go to DriveAdvance or DriveEnd according to drive_. DriveApply is where
 * elapsed time becomes a value for the subclass, and its return value decides whether another step
 * follows. A finished, stopped or disabled run goes through play_end, which settles the pose
 * before telling the end listeners.
 */
#include "game/toolkit/easy_animation_template_method.h"

#include <algorithm>
#include <array>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/assets/template.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/tween/ease.h"

namespace {

// Our curve numbering → the engine's curve of the same name.
// clang-format off
constexpr std::array<eng::Ease, 32> kCurves = {
    eng::Ease::Linear, eng::Ease::Spring,
    eng::Ease::InQuad, eng::Ease::OutQuad, eng::Ease::InOutQuad,
    eng::Ease::InCubic, eng::Ease::OutCubic, eng::Ease::InOutCubic,
    eng::Ease::InQuart, eng::Ease::OutQuart, eng::Ease::InOutQuart,
    eng::Ease::InQuint, eng::Ease::OutQuint, eng::Ease::InOutQuint,
    eng::Ease::InSine, eng::Ease::OutSine, eng::Ease::InOutSine,
    eng::Ease::InExpo, eng::Ease::OutExpo, eng::Ease::InOutExpo,
    eng::Ease::InCirc, eng::Ease::OutCirc, eng::Ease::InOutCirc,
    eng::Ease::InBounce, eng::Ease::OutBounce, eng::Ease::InOutBounce,
    eng::Ease::InBack, eng::Ease::OutBack, eng::Ease::InOutBack,
    eng::Ease::InElastic, eng::Ease::OutElastic, eng::Ease::InOutElastic,
};
// clang-format on

constexpr float kMinTime = 0.01f, kMaxTime = 4.0f;

}  // namespace

const char* EaseActionMethodName(EaseActionMethod m) {
    // A negative value turns into a huge index, so the single upper bound check covers both sides.
    const auto i = static_cast<size_t>(m);
    return i < kCurves.size() ? eng::ease_name(kCurves[i]).data() : "Linear";
}

std::optional<EaseActionMethod> EaseActionMethodFromName(const std::string& name) {
    const std::optional<eng::Ease> e = eng::find_ease(name);
    if (!e) return std::nullopt;
    for (size_t i = 0; i < kCurves.size(); ++i)
        if (kCurves[i] == *e) return static_cast<EaseActionMethod>(i);
    // Reached when the engine knows the curve but the table above does not hold it.
    return std::nullopt;
}

float EaseAction::GetEaseAction(EaseActionMethod type, float x) {
    const auto i = static_cast<size_t>(type);
    if (i >= kCurves.size()) return x;
    if (type == EaseActionMethod::Linear) return eng::clamp01(x);
    return eng::ease(kCurves[i], x);
}

EaseAinmationDrive::EaseAinmationDrive(float maxTime, float startNum, float overNum,
                                       EaseActionMethod easeType)
    : maxTime(maxTime),
      startNum(startNum),
      overNum(overNum),
      startVector(eng::vec3(1) * startNum),
      overVector(eng::vec3(1) * overNum),
      easeType(easeType) {}

float EaseAinmationDrive::getProgress(float time) const {
    // A drive without length counts as finished, which also avoids dividing by zero.
    if (maxTime <= 0) return EaseAction::GetEaseAction(easeType, overNum);
    const float t = std::clamp(time, 0.0f, maxTime);
    // For a length of 2 running from 0 to 1, time 0.5 feeds 0.25 into the curve.
    return EaseAction::GetEaseAction(easeType, startNum + (t / maxTime) * (overNum - startNum));
}

// ---- play control ----

void EasyAnimationTemplateMethod::Play() {
    if (isPlaying || !is_active_and_enabled()) return;
    TemplateMethod();
}

void EasyAnimationTemplateMethod::rPlay() {
    // Before the capture, the init fields hold defaults and resetting would move the element to
    // them. During a run Play refuses, so the run carries on and its next step poses the element
    // again.
    if (isInit) Rese();
    Play();
}

void EasyAnimationTemplateMethod::Stop() {
    if (!isPlaying) return;
    drive_ = Drive::None;
    // Goes straight to play_end, past the loop test in DriveEnd, so a looping run stops too.
    play_end();
}

void EasyAnimationTemplateMethod::TemplateMethod() {
    Capture();
    // The direction and isPlaying are set before the listeners run, so a listener that calls Stop
    // ends at the right pose and one that calls Play is refused.
    runReverse_ = isReverse;
    isPlaying = true;
    Call(start_Actions);
    // A start listener may have stopped the play or switched the element off (which ended it).
    if (!isPlaying || !is_active_and_enabled()) return;
    DriveBegin();
}

void EasyAnimationTemplateMethod::play_end() {
    const float t = std::max(animationTime, kMinTime);
    // The end of a one-way run, or the start of a there-and-back one.
    const bool atOne = isBack ? runReverse_ : !runReverse_;
    animationNowTime = atOne ? t : 0;
    // DriveAdvance stops without posing once time is up, so the exact end pose is applied here.
    PrimitiveOperation_UpDate(atOne ? 1.0f : 0.0f);
    drive_ = Drive::None;
    // Cleared before the listeners are called, so an end listener can start the next run with
    // Play; clearing it afterwards would wipe out that new run's state.
    isPlaying = false;
    Call(end_Actions);
}

EasyAnimationTemplateMethod::ListenerId EasyAnimationTemplateMethod::addListener(Action action,
                                                                                 PlayActionType type) {
    auto& list = type == PlayActionType::On_Start ? start_Actions : end_Actions;
    list.push_back({next_listener_, std::move(action)});
    // Both lists share one counter, so an id is unique across them, but removal must still name
    // the list it was added to.
    return next_listener_++;
}

void EasyAnimationTemplateMethod::removeListener(ListenerId id, PlayActionType type) {
    auto& list = type == PlayActionType::On_Start ? start_Actions : end_Actions;
    std::erase_if(list, [id](const Listener& l) { return l.id == id; });
}

void EasyAnimationTemplateMethod::Call(std::vector<Listener>& list) {
    // Listeners may add or remove listeners: walk a copy, skipping any removed on the way.
    const std::vector<Listener> snapshot = list;
    for (const Listener& l : snapshot) {
        const bool still =
            std::any_of(list.begin(), list.end(), [&](const Listener& o) { return o.id == l.id; });
        // Calling an empty std::function would throw, so those are passed over. Listeners added
        // during this walk wait for the next event.
        if (still && l.action) l.action();
    }
}

// ---- lifecycle ----

void EasyAnimationTemplateMethod::Capture() {
    // A second capture could record a pose from the middle of a run and make it the new resting
    // pose.
    if (isInit) return;
    eng::Transform& tr = transform();
    initPostion = tr.local_position();
    initRotation = tr.local_rotation();
    initScale = tr.local_scale();
    // Called after the captures because subclasses read them, as EasyAnimation_Rotate does with
    // initRotation.
    Easy_Animation_Awake();
    isInit = true;
}

void EasyAnimationTemplateMethod::on_enable() {
    Capture();
    if (isAutoPlay) rPlay();
}

void EasyAnimationTemplateMethod::on_disable() {
    // Finishes the run at once, so whoever waits for the end is told even though the element was
    // switched off.
    if (isPlaying) Stop();
}

void EasyAnimationTemplateMethod::Rese() {
    eng::Transform& tr = transform();
    tr.set_local_scale(initScale);
    tr.set_local_rotation(initRotation);
    tr.set_local_position(initPostion);
}

float EasyAnimationTemplateMethod::Progress(float v) const {
    // The drive stays after a run ends, so a later call still uses that run's curve.
    return ead ? ead->getProgress(v) : EaseAction::GetEaseAction(easetype, v);
}

// ---- the drive ----

void EasyAnimationTemplateMethod::DriveBegin() {
    // Read again because a start listener may have changed isReverse; a loop also picks up a
    // change here at each restart.
    runReverse_ = isReverse;
    Rese();
    // Must come before the first pose, since Progress reads the drive created here.
    PrimitiveOperation_Start();
    animationNowTime = 0;
    playSpeed = 1;
    PrimitiveOperation_UpDate(0);
    // Marks this frame as used, so an update later in the same frame does not advance the run.
    step_time_ = eng::time().unscaled_time;
    DriveApply();
}

void EasyAnimationTemplateMethod::DriveApply() {
    // The field is public and can be changed after load, so the lower limit is applied again to
    // keep the division valid.
    const float t = std::max(animationTime, kMinTime);
    float v = animationNowTime / t;
    // At 0.125 s of 0.5 s the value is 0.25, or 0.75 when reversed.
    if (runReverse_) v = 1 - v;
    drive_ = PrimitiveOperation_UpDate(v) ? Drive::Step : Drive::End;
}

void EasyAnimationTemplateMethod::DriveAdvance() {
    const float t = std::max(animationTime, kMinTime);
    animationNowTime += eng::time().delta * playSpeed;
    if (isBack && is_active_and_enabled()) {
        if (playSpeed > 0 && animationNowTime >= t) {
            // With a length of 0.5, a step from 0.48 to 0.51 is set to 0.49 and posed at value
            // 0.98, then time counts down. Landing on the full length would meet the end test
            // below and finish the run without the way back.
            animationNowTime = t - 0.01f;  // turn back just short of the end
            playSpeed = -1;
        } else if (playSpeed < 0 && animationNowTime <= 0) {
            animationNowTime = 0;
            drive_ = Drive::End;
            return;
        }
    } else if (playSpeed <= 0) {
        // If isBack is switched off on the way back, the run turns forward again and ends
        // normally.
        playSpeed = 1;
    }
    if (animationNowTime >= t) {
        drive_ = Drive::End;
        return;
    }
    DriveApply();
}

void EasyAnimationTemplateMethod::DriveEnd() {
    if (isLoop) {
        // A loop restarts without the end pose and without calling listeners, and isPlaying stays
        // true throughout.
        DriveBegin();
        return;
    }
    play_end();
}

void EasyAnimationTemplateMethod::update() {
    if (drive_ == Drive::None) return;
    const double now = eng::time().unscaled_time;
    // Exact comparison works because both values are copies of the same frame clock reading.
    if (now == step_time_) return;
    step_time_ = now;
    if (drive_ == Drive::End)
        DriveEnd();
    else
        DriveAdvance();
}

// ---- template fields ----

void EasyAnimationTemplateMethod::load(const nlohmann::json& j, eng::LoadContext& ctx) {
    ctx.read(j, "isAutoPlay", isAutoPlay);
    ctx.read(j, "isReverse", isReverse);
    ctx.read(j, "isBack", isBack);
    ctx.read(j, "isLoop", isLoop);
    if (auto it = j.find("easetype"); it != j.end()) {
        if (it->is_string()) {
            const auto m = EaseActionMethodFromName(it->get<std::string>());
            if (!m) ctx.fail("field 'easetype': no ease named '" + it->get<std::string>() + "'");
            easetype = *m;
        } else if (it->is_number_integer() && it->get<int>() >= 0 && it->get<int>() < int(kCurves.size())) {
            easetype = static_cast<EaseActionMethod>(it->get<int>());
        } else {
            ctx.fail("field 'easetype': expected an ease name or a number from 0 to 31");
        }
    }
    ctx.read(j, "animationTime", animationTime);
    // Written as "not inside the range" so that NaN is refused as well.
    if (!(animationTime >= kMinTime && animationTime <= kMaxTime))
        ctx.fail("field 'animationTime': " + std::to_string(animationTime) + " s is outside 0.01 to 4");
}
