// The interface through templates and the automation driver: fields load, bad fields name themselves,
// `click` taps like a finger and refuses covered or hidden objects, `where` reports where it would tap,
// `text` reports a label.
#include <sstream>

#include "engine/assets/template.h"
#include "engine/core/time.h"
#include "engine/driver/driver.h"
#include "engine/driver/ui_commands.h"
#include "engine/ui/label.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_components.h"
#include "tests/engine/ui/ui_fixture.h"

namespace eng::test {
namespace {

using nlohmann::json;

// The button is 400 x 160, anchored and pivoted at the bottom centre and raised by 100. On the
// 1080 x 1920 screen it spans x 340 to 740 and y 100 to 260 from the bottom, which the expected
// numbers below rely on. The third child starts inactive for the refusal cases.
const char* kPanel = R"({
  "name": "UI_Main",
  "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
  "children": [
    {"name": "m_StartGame_Btn_Obj",
     "components": [{"type": "RectTransform", "anchors": [0.5, 0], "pivot": [0.5, 0], "anchoredPosition": [0, 100],
                     "sizeDelta": [400, 160]},
                    {"type": "Image", "sprite": "Sprites/ButtonGreen", "imageType": "sliced"},
                    {"type": "Button"}],
     "children": [{"name": "Text", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        {"type": "Text", "text": "Play", "fontSize": 60, "alignment": "center"}]}]},
    {"name": "m_Volume_Slider",
     "components": [{"type": "RectTransform", "sizeDelta": [400, 40]}, {"type": "Image"},
                    {"type": "Slider", "min": 0, "max": 10, "value": 7, "wholeNumbers": true, "fillRect": "Fill"}],
     "children": [{"name": "Fill", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 1],
                                                   "sizeDelta": [0, 0]}]}]},
    {"name": "m_Hidden_Btn_Obj", "active": false,
     "components": [{"type": "RectTransform", "sizeDelta": [100, 100]}, {"type": "Image"}, {"type": "Button"}]}
  ]})";

class UiDriver : public UiFixture {
protected:
    // Order matters: the base fixture comes first because the panel is built under its canvas, and
    // the component types are registered before the JSON that names them is instantiated.
    void SetUp() override {
        UiFixture::SetUp();
        register_ui_components();
        std::string error;
        panel_ = Templates::instantiate_json(json::parse(kPanel), canvas_, "Prefabs/UI/UI_Main", &error);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use
        // panel_ and driver_ without null checks.
        ASSERT_TRUE(panel_) << error;
        // The first callback advances the app by one frame of 1/60 s. Commands that span frames
        // make time pass through it, which is what the click test counts.
        driver_ = std::make_unique<Driver>(
            Driver::Host{[] { app().frame(1.0 / 60); }, [] {}, [] { return nullptr; }, {}});
        register_ui_commands(*driver_);
    }
    std::string run(const std::string& line) {
        std::ostringstream out;
        driver_->execute(line, out);
        return out.str();
    }
    // Returns the DriverError's text, or an empty string when the line ran. Calling run directly
    // lets the error escape, so an unexpected refusal fails the test.
    std::string error_of(const std::string& line) {
        try {
            run(line);
        } catch (const DriverError& e) {
            return e.what();
        }
        return "";
    }
    GameObject* panel_ = nullptr;
    std::unique_ptr<Driver> driver_;
};

TEST_F(UiDriver, TemplateFieldsLoad) {
    GameObject* btn = panel_->find("m_StartGame_Btn_Obj");
    Rect r;
    // Here y counts up from the bottom, unlike the top-left pixels of `where`: x is 540 - 400 / 2
    // = 340 and y is the anchored offset, 100.
    ASSERT_TRUE(ui::screen_rect(btn, &r));
    EXPECT_NEAR(r.x, 340, 0.01f);
    EXPECT_NEAR(r.y, 100, 0.01f);
    EXPECT_NEAR(r.w, 400, 0.01f);
    EXPECT_EQ(btn->get_component<Image>()->type, Image::Type::Sliced);
    EXPECT_EQ(btn->find("Text")->get_component<Text>()->text(), "Play");
    auto* s = panel_->find("m_Volume_Slider")->get_component<Slider>();
    EXPECT_FLOAT_EQ(s->value(), 7);
    // The template holds only the name "Fill"; loading has to resolve it to the slider's own child
    // object.
    EXPECT_EQ(s->fill_rect(), panel_->find("m_Volume_Slider/Fill"));
}

TEST_F(UiDriver, BadTemplateFieldsAreNamed) {
    struct Case {
        const char* component;
        const char* expected;
    } cases[] = {
        {R"({"type": "Image", "sprite": "Sprites/Nope"})", "field 'sprite': Sprites/Nope: no such sprite"},
        {R"({"type": "Image", "imageType": "tiled"})", "field 'imageType'"},
        {R"({"type": "Text", "alignment": "middle"})", "field 'alignment': unknown alignment \"middle\""},
        {R"({"type": "Slider", "fillRect": "Missing"})", "field 'fillRect': no object 'Missing'"},
        {R"({"type": "Canvas", "renderMode": "overlay"})", "field 'renderMode'"},
    };
    for (const Case& c : cases) {
        // json::array states outright that the single component is a list, instead of leaving it
        // to how nested braces are deduced.
        json node = {{"name", "Broken"}, {"components", json::array({json::parse(c.component)})}};
        std::string error;
        // One bad field fails the whole object: the result is null, and the message gives the
        // template path and object name as well as the field.
        EXPECT_EQ(Templates::instantiate_json(node, canvas_, "Prefabs/UI/Broken", &error), nullptr);
        EXPECT_NE(error.find("Prefabs/UI/Broken: Broken"), std::string::npos) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

TEST_F(UiDriver, ClickTapsTheButtonOverTwoFrames) {
    int clicks = 0;
    panel_->find("m_StartGame_Btn_Obj")->get_component<Button>()->on_click.add_listener([&] { ++clicks; });
    const long long before = eng::time().frame;
    run("click UI_Main/m_StartGame_Btn_Obj");  // from a canvas child
    EXPECT_EQ(clicks, 1);
    // Read before the second click, so the 2 covers one tap: press and release fall in separate
    // frames.
    EXPECT_EQ(eng::time().frame - before, 2);
    run("click Canvas/UI_Main/m_StartGame_Btn_Obj/Text");  // from the root; a caption passes to its button
    EXPECT_EQ(clicks, 2);
}

TEST_F(UiDriver, ClickRefusesMissingHiddenAndCoveredObjects) {
    EXPECT_EQ(error_of("click UI_Main/m_Nope"), "no interface object 'UI_Main/m_Nope'");
    EXPECT_EQ(error_of("click UI_Main/m_Hidden_Btn_Obj"), "'UI_Main/m_Hidden_Btn_Obj' is inactive");
    // A popup over the button.
    GameObject* popup = node(canvas_, "UI_Popup", {0, 0}, {0, 0}, {0, 0}, {1, 1});
    popup->add_component<Image>();
    int clicks = 0;
    panel_->find("m_StartGame_Btn_Obj")->get_component<Button>()->on_click.add_listener([&] { ++clicks; });
    const std::string err = error_of("click UI_Main/m_StartGame_Btn_Obj");
    EXPECT_NE(err.find("is covered at (540, 1740) by 'Canvas/UI_Popup'"), std::string::npos) << err;
    // The refusal comes before any press is delivered, so the button's listener has not run.
    EXPECT_EQ(clicks, 0);
}

TEST_F(UiDriver, WherePrintsTheCentreAndSizeInTopLeftPixels) {
    // The centre is the point click taps: 540 across, 1920 - (100 + 160 / 2) down.
    EXPECT_EQ(run("where UI_Main/m_StartGame_Btn_Obj"),
              R"({"path":"UI_Main/m_StartGame_Btn_Obj","x":540.0,"y":1740.0,"w":400.0,"h":160.0})"
              "\n");
    // Named from the root; the slider is centred on the screen.
    EXPECT_EQ(run("where Canvas/UI_Main/m_Volume_Slider"),
              R"({"path":"Canvas/UI_Main/m_Volume_Slider","x":540.0,"y":960.0,"w":400.0,"h":40.0})"
              "\n");
    // `where` refuses missing and inactive objects in the same words as `click`, so a script gets
    // no position for something it could not tap.
    EXPECT_EQ(error_of("where UI_Main/m_Nope"), "no interface object 'UI_Main/m_Nope'");
    EXPECT_EQ(error_of("where UI_Main/m_Hidden_Btn_Obj"), "'UI_Main/m_Hidden_Btn_Obj' is inactive");
    EXPECT_EQ(error_of("where"), "where takes 1 argument, got 0");
}

TEST_F(UiDriver, TextPrintsTheLabel) {
    EXPECT_EQ(run("text UI_Main/m_StartGame_Btn_Obj/Text"),
              R"({"active":true,"path":"UI_Main/m_StartGame_Btn_Obj/Text","text":"Play"})"
              "\n");
    // Unlike `click` and `where`, `text` accepts an inactive object and reports it as such. The
    // text is null because this object carries an Image and a Button but no Text.
    EXPECT_EQ(run("text UI_Main/m_Hidden_Btn_Obj"),
              R"({"active":false,"path":"UI_Main/m_Hidden_Btn_Obj","text":null})"
              "\n");
}

}  // namespace
}  // namespace eng::test
