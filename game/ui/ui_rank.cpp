/*
 * Runs the rank panel's climb from one routine, IInit, with update moving the scrollbar at the
 * end. IInit takes the old rank and score, stores the new ones, fills and stacks the rows, then
 * puts the player's row at its start and tweens it upward. The row height measured in awake scales
 * the stacking and both rises, so awake has to come first. isValue is the hand-over between the
 * two: update leaves the scrollbar alone until the routine sets it.
 */
#include "game/ui/ui_rank.h"

#include <algorithm>

#include "engine/assets/template.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/tween/tween.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "game/data/static_data.h"
#include "game/data/ui_config.h"
#include "game/data/user_data.h"
#include "game/services/game_services.h"
#include "game/ui/ui_main_widgets.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_text_anim.h"

namespace w = screen_widgets;

// ---- One row ----

void UI_Rank_Item::BindWidgets() {
    // Fields already set are left alone, so the counting labels that UI_Rank::awake assigns to the
    // player's row survive whichever of the two objects wakes first.
    auto bind = [this](eng::GameObject*& field, const char* name) {
        if (!field) field = w::FindDeep(game_object(), name);
    };
    bind(m_Hand_Img, "m_Hand_Img");
    bind(m_Ranking_Text, "m_Ranking_Text");
    bind(m_Name_Text, "m_Name_Text");
    bind(m_Score_Text, "m_Score_Text");
}

void UI_Rank_Item::Init(int _id, int _rank, int _score, int _type) {
    id = _id;
    // Rivals are drawn anew on each call, so a reused row changes its avatar and name between
    // showings; an empty config list leaves what the row already shows.
    if (_type == 0) {
        const auto& hands = UI_Config::handConfig.hands;
        const auto& names = UI_Config::nameConfig.names;
        if (!hands.empty())
            w::SetSprite(m_Hand_Img, hands[eng::random().range(0, static_cast<int>(hands.size()))].sprite);
        if (!names.empty())
            w::SetText(m_Name_Text, names[eng::random().range(0, static_cast<int>(names.size()))].name);
    }
    w::SetText(m_Ranking_Text, "#" + std::to_string(_rank));
    if (m_Score_Text) w::SetText(m_Score_Text, std::to_string(_score));
}

// ---- The list ----

eng::Ref<UI_Rank> UI_Rank::instance;

void UI_Rank::awake() {
    instance = this;
    m_Close_Btn_Obj = FindWidget("m_Close_Btn_Obj");
    m_UI_Obj = FindWidget("m_UI_Obj");
    m_Ranking_ScrollRect = FindWidgetComponent<eng::ScrollView>("m_Ranking_ScrollRect");
    m_Ranking_Scrollbar = FindWidgetComponent<eng::Scrollbar>("m_Ranking_Scrollbar");
    m_Ranking_List_Tra = FindWidget("m_Ranking_List_Tra");
    m_PlayerRanking_Obj = FindWidgetComponent<UI_Rank_Item>("m_PlayerRanking_Obj");
    m_PlayerRank_Text_Obj = FindWidgetComponent<UI_TextAnim>("m_PlayerRank_Text_Obj");
    m_PlayerScore_Text_Obj = FindWidgetComponent<UI_TextAnim>("m_PlayerScore_Text_Obj");
    m_PlayerPos_Tra_1 = FindWidget("m_PlayerPos_Tra_1");
    m_PlayerPos_Tra_2 = FindWidget("m_PlayerPos_Tra_2");
    // The player's row writes its rank and score into the counting labels.
    if (m_PlayerRanking_Obj) {
        if (m_PlayerRank_Text_Obj) m_PlayerRanking_Obj->m_Ranking_Text = m_PlayerRank_Text_Obj->game_object();
        if (m_PlayerScore_Text_Obj) m_PlayerRanking_Obj->m_Score_Text = m_PlayerScore_Text_Obj->game_object();
    }
    eng::GameObject* row = w::Child(m_Ranking_List_Tra, 0);
    if (m_Ranking_List_Tra && (!row || !row->get_component<UI_Rank_Item>()))
        ReportMissing("m_Ranking_List_Tra/0 (the row template, a UI_Rank_Item)");
    // Without a RectTransform on the template, rowHeight_ keeps its default of 120.
    if (row)
        if (auto* rt = row->get_component<eng::RectTransform>()) rowHeight_ = rt->size().y;
    w::OnClick(m_Close_Btn_Obj, [this] { OnClick_Close_Btn(); });
}

void UI_Rank::OpenPanel() {
    start_routine(IInit());
    UIParent::OpenPanel();
}

void UI_Rank::Init() {
    start_routine(IInit());
}

eng::Routine UI_Rank::IInit() {
    // Stops update from moving the scrollbar for an earlier showing while the rows are rebuilt.
    isValue = false;
    addScore = UI_Config::GetPlayerAddScore(UI_Config::stageCache.star, UI_Config::stageCache.subTime);
    curScore = UserData::GetPlayerScore();
    subRank = GameServices::Current().RandomRange(StaticData::addRankScore.x, StaticData::addRankScore.y);
    curRank = UserData::GetPlayerRank();
    // The climb stops at first place: no rank below 1 is ever stored or shown.
    subRank = std::clamp(subRank, 0, std::max(0, curRank - 1));
    // Stored before the first wait, so closing the panel during the animation doesn't lose the
    // climb. With curRank 5 and a draw of 8, subRank is clamped to 4 and rank 1 is stored.
    UserData::SetPlayerRankAndScore(curRank - subRank, UserData::SaturatedAdd(curScore, addScore));

    eng::Transform* list = m_Ranking_List_Tra ? &m_Ranking_List_Tra->transform() : nullptr;
    // An earlier showing may have left more rows than this one needs; all are hidden here and the
    // loop below shows those it fills.
    if (list)
        for (int i = 0; i < list->child_count(); ++i) list->child(i)->game_object()->set_active(false);
    w::SetActive(m_UI_Obj, true);

    eng::GameObject* first = w::Child(m_Ranking_List_Tra, 0);
    // Two places above, the new rank, and subRank more down to the old one: from 50 with subRank 4
    // that is 7 rows, ranks 44 to 50.
    const int rows = subRank + 3;
    int skipped = 0;  // near the top there are fewer than two places above the player
    for (int i = 0; first && i < rows; ++i) {
        eng::GameObject* row = i < list->child_count() ? list->child(i)->game_object()
                                                       : eng::Templates::clone(first, m_Ranking_List_Tra);
        if (!row) break;                             // logged by the template loader
        const int rank = curRank - subRank - 2 + i;  // in this order no term can overflow
        // Ranks below 1 keep their row hidden: from rank 5 to 1 the loop runs through -1 to 5,
        // skips two and shows five.
        row->set_active(rank >= 1);
        if (rank < 1) {
            ++skipped;
            continue;
        }
        if (auto* item = row->get_component<UI_Rank_Item>()) item->Init(i, rank, 0, 0);
    }
    const int shown = ShownRows();
    LayOutRows(shown);
    // The two anchors mark the bottom slot and the third slot of a full list. The row of the new rank
    // moves up a slot for each place missing above it; a list shorter than the view stands at its top,
    // so the row of the old rank is higher than the bottom slot by the empty part of the view.
    float viewHeight = rowHeight_ * static_cast<float>(shown);
    if (m_Ranking_ScrollRect)
        if (auto* rt = m_Ranking_ScrollRect->viewport()->get_component<eng::RectTransform>())
            viewHeight = rt->size().y;
    // Three rows of 120 in a view 600 high leave 240 empty below them, so the player's row starts
    // 240 higher. A list that fills the view gives 0.
    startRise_ = std::max(0.0f, viewHeight - rowHeight_ * static_cast<float>(shown));
    endRise_ = rowHeight_ * static_cast<float>(skipped);

    if (m_PlayerRanking_Obj) {
        eng::Transform& tr = m_PlayerRanking_Obj->game_object()->transform();
        // Tweens left from an earlier showing would otherwise go on moving and scaling the row
        // after it is put back at its start.
        moveTween_.kill();
        scaleTween_.kill();
        m_PlayerRanking_Obj->Init(0, curRank, curScore, 1);
        if (m_PlayerPos_Tra_1) tr.set_position(Raised(m_PlayerPos_Tra_1, startRise_));
        tr.set_local_scale(eng::vec3(1));
    }
    co_await eng::wait(0.1);

    curValue = 0;
    // Value 0 is the end with the old rank, 1 the end with the new one; the list rests here for a
    // second before it scrolls.
    if (m_Ranking_Scrollbar) m_Ranking_Scrollbar->set_value(0);
    co_await eng::wait(1.0);

    if (m_PlayerRanking_Obj) {
        eng::Transform& tr = m_PlayerRanking_Obj->game_object()->transform();
        if (m_PlayerPos_Tra_2) moveTween_ = eng::tween::move(tr, Raised(m_PlayerPos_Tra_2, endRise_), 0.5f);
        scaleTween_ = eng::tween::scale(tr, 1.3f, 0.5f);
    }
    if (m_PlayerRank_Text_Obj) m_PlayerRank_Text_Obj->Init(curRank, curRank - subRank, "# ", 10, 0);
    if (m_PlayerScore_Text_Obj)
        m_PlayerScore_Text_Obj->Init(curScore, UserData::SaturatedAdd(curScore, addScore), "", 10, 0);
    // From here update runs the scroll, which takes one second, while the row's tweens take half
    // of one.
    isValue = true;
}

void UI_Rank::update() {
    if (!isValue) return;
    curValue += eng::time().delta;
    // Clamped so the scroll ends exactly at 1 however long the last frame was, then switched off.
    if (curValue >= 1) {
        curValue = 1;
        isValue = false;
    }
    if (m_Ranking_Scrollbar) m_Ranking_Scrollbar->set_value(curValue);
}

eng::vec3 UI_Rank::Raised(const eng::GameObject* anchor, float rise) {
    const eng::Transform& tr = anchor->transform();
    // The rise is added in the parent's space before converting, so it scales with the interface:
    // under a parent scaled by 0.5, a rise of 240 moves the row 120 world units.
    const eng::vec3 local = tr.local_position() + eng::vec3(0, rise, 0);
    return tr.parent() ? tr.parent()->transform_point(local) : local;
}

int UI_Rank::ShownRows() const {
    int n = 0;
    if (!m_Ranking_List_Tra) return 0;
    const eng::Transform& list = m_Ranking_List_Tra->transform();
    // Counts each row's own active flag, the same test LayOutRows uses, so the count matches the
    // rows it stacks.
    for (int i = 0; i < list.child_count(); ++i) n += list.child(i)->game_object()->active_self() ? 1 : 0;
    return n;
}

void UI_Rank::LayOutRows(int count) {
    if (!m_Ranking_List_Tra) return;
    eng::Transform& list = m_Ranking_List_Tra->transform();
    int shown = 0;
    for (int i = 0; i < list.child_count(); ++i) {
        eng::GameObject* row = list.child(i)->game_object();
        if (!row->active_self()) continue;
        if (auto* rt = row->get_component<eng::RectTransform>()) {
            // Anchored to the container's top edge and stretched across its width, with the pivot
            // at the top, so the offset below is simply the height of the rows above: the third
            // shown row of 120 sits at -240.
            rt->set_anchors({0, 1}, {1, 1});
            rt->set_pivot({0.5f, 1});
            rt->set_anchored_position({0, -rowHeight_ * shown});
        }
        // Advances for shown rows alone, so hidden ones leave no gap: with the first two hidden,
        // the third child stands at the top.
        ++shown;
    }
    // The container grows to the height of the stacked rows, which gives the scroll view its
    // range: 7 rows of 120 make 840.
    if (auto* rt = m_Ranking_List_Tra->get_component<eng::RectTransform>())
        rt->set_size(1, rowHeight_ * count);
}

void UI_Rank::OnClick_Close_Btn() {
    UIManager::CloseUI(game_object(), false);
    UIManager::OpenUI(UIID::UI_Win);
}
