#pragma once
// Interface commands of the automation driver:
//   click PATH   tap the centre of the active interface object at PATH (press and release on separate
//                frames); fails when the object is missing, inactive, off every canvas, or another
//                element is on top at that point.
//   where PATH   print {"path": PATH, "x", "y": its centre, "w", "h": its size}, in top-left screen pixels
//                (the point `click` taps); fails like `click` when the object is missing, inactive or off
//                every canvas.
//   text PATH    print {"path": PATH, "active": bool, "text": the label's text or null}
// PATH starts at a root object ("Canvas/UI_Main/m_StartGame_Btn_Obj") or at a canvas child
// ("UI_Main/m_StartGame_Btn_Obj").
#include <string_view>

namespace eng {

class Driver;
class GameObject;

void register_ui_commands(Driver& driver);
// The object at PATH as the commands resolve it, or null.
GameObject* find_ui_object(std::string_view path);

}  // namespace eng
