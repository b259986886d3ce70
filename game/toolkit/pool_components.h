#pragma once
// Template names of the object pool and the pager: "SpawnPool", "ObjPool" and "ScrollPageTool". Field
// lists are in spawn_pool.h, obj_pool.h and scroll_page_tool.h.
void RegisterPoolComponents();
