#pragma once
// Template names of the gameplay components: "TM_Model", "TM_Model_Color", "TM_Box", "TM_Board",
// "TM_BoxManager", "TM_Game", "TM_GameTra".
void RegisterGameplayComponents();
