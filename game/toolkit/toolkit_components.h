#pragma once
// Template names of the toolkit's components: "EasyAnimation_Enlarge", "EasyAnimation_Fade",
// "EasyAnimation_Move", "EasyAnimation_Rotate", "Rotate" and "UIAnimation". Field lists are in
// easy_animation.h, easy_animation_template_method.h and ui_animation.h.
void RegisterToolkitComponents();
