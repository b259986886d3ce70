#pragma once
// The ease drivers: each turns the eased value p of EasyAnimationTemplateMethod into a pose.
//
//   EasyAnimation_Enlarge  local scale = captured scale × p (a reversed run ends at scale 0)
//   EasyAnimation_Fade     alpha = startAlpha + p × (endAlpha − startAlpha) on the element's canvas
//                          group, image or text (in that order); without one the run ends at once
//   EasyAnimation_Move     slides in from one rectangle width or height beside its laid-out position
//                          and ends on it
//   EasyAnimation_Rotate   local rotation = captured Euler angles + incrementRotate × p
//
// Rotate is not a driver: it spins its object about the vertical axis at 100° per second.
#include <nlohmann/json_fwd.hpp>

#include "engine/core/handle.h"
#include "game/toolkit/easy_animation_template_method.h"

class EasyAnimation_Enlarge : public EasyAnimationTemplateMethod {
public:
    eng::vec3 rectSize{1};  // full size: the local scale captured at the first enable

protected:
    void Easy_Animation_Awake() override;
    bool PrimitiveOperation_UpDate(float time) override;
    void PrimitiveOperation_Start() override;
    void Rese() override;
};

class EasyAnimation_Fade : public EasyAnimationTemplateMethod {
public:
    float startAlpha = 0;            // alpha at value 0
    float endAlpha = 1;              // alpha at value 1
    eng::Ref<eng::Component> image;  // the faded widget: CanvasGroup, Image or Text
    bool isImage = false;            // a widget was found

    // Template fields: the base's, plus {"startAlpha": 0, "endAlpha": 1} (each 0 to 1).
    void load(const nlohmann::json& j, eng::LoadContext& ctx);

protected:
    void Easy_Animation_Awake() override;
    bool PrimitiveOperation_UpDate(float time) override;
    void PrimitiveOperation_Start() override;
    void Rese() override;

private:
    void SetAlpha(float a);
};

enum class Animation_MoveType : int { MoveLeftIn = 0, MoveRightIn = 1, MoveTopIn = 2, MoveBottomIn = 3 };

class EasyAnimation_Move : public EasyAnimationTemplateMethod {
public:
    eng::vec3 vector_To{0};  // the slide (start + vector_To = place)
    Animation_MoveType moveType = Animation_MoveType::MoveBottomIn;
    eng::vec3 nowPos{0};  // where the slide starts

    // Template fields: the base's, plus {"moveType": "MoveBottomIn" (or its number),
    // "vector_To": [x, y, z] (the slide for a moveType outside the four)}.
    void load(const nlohmann::json& j, eng::LoadContext& ctx);

protected:
    void start() override;
    bool PrimitiveOperation_UpDate(float time) override;
    void PrimitiveOperation_Start() override;
    void Rese() override;

private:
    void ComputeSlide();
    bool computed_ = false;  // nowPos and vector_To are known
};

class EasyAnimation_Rotate : public EasyAnimationTemplateMethod {
public:
    eng::vec3 incrementRotate{0};  // degrees added at value 1
    eng::vec3 lastRotation{0};     // the captured rotation as Euler angles

    // Template fields: the base's, plus {"incrementRotate": [x, y, z]}.
    void load(const nlohmann::json& j, eng::LoadContext& ctx);

protected:
    void Easy_Animation_Awake() override;
    bool PrimitiveOperation_UpDate(float time) override;
    void PrimitiveOperation_Start() override;
    void Rese() override;
};

class Rotate : public eng::Component {
public:
    eng::vec3 angle{0};  // world Euler angles, turned on y every frame

protected:
    void start() override;
    void update() override;
};
