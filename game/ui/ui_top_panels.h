#pragma once
// Template registration of the top bar, the add-power panel and the win screen (with its star bar).
void RegisterTopPanels();
