/*
 * Runs a goods model from loading to play: awake captures its colours, Init attaches and sizes it,
 * and update spins it while it is held. Greying takes one of two routes: a model with exactly one
 * skin part uses the colours stored on TM_Model, others pass the call to the TM_Model_Color on
 * their parts. Outlines go through TM_Model_Color in both cases. Init must come before shakes and
 * shadow changes, which rely on the startScale and meshs it records.
 */
#include "game/gameplay/tm_model.h"

#include <string>

#include <nlohmann/json.hpp>

#include "engine/assets/template.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/mesh_group.h"
#include "engine/render/mesh_renderer.h"
#include "engine/tween/tween.h"
#include "game/data/static_data.h"
#include "game/gameplay/tm_game.h"

namespace {

// Read each time an outline is switched on, so a changed setting shows at the next switch, not on
// outlines already drawn.
float OutlineWidth() {
    const TM_Game* g = TM_Game::instance;
    return g ? g->outlineWidth : TM_Game::kDefaultOutlineWidth;
}
eng::vec4 OutlineColor() {
    const TM_Game* g = TM_Game::instance;
    return g ? g->outlineColor : TM_Game::kDefaultOutlineColor;
}

}  // namespace

// ---- TM_Model_Color ----

eng::MeshRenderer* TM_Model_Color::Renderer() const {
    if (auto* r = game_object()->get_component<eng::MeshRenderer>()) return r;
    return game_object()->get_component_in_children<eng::MeshRenderer>(true);
}

// Has to run before the part is first greyed; afterwards it would capture the grey as the colour
// to return to.
void TM_Model_Color::Init() {
    if (auto* r = Renderer()) startColor = r->material.get_color("_Color");
}

void TM_Model_Color::OnableColor() {
    if (auto* r = Renderer()) r->material.set_color("_Color", startColor);
}

void TM_Model_Color::OndisableColor() {
    if (auto* r = Renderer()) r->material.set_color("_Color", disableColor);
}

void TM_Model_Color::OnableOnline() {
    if (auto* r = Renderer()) {
        r->material.set_float("_Outline", OutlineWidth());
        r->material.set_color("_OutlineColor", OutlineColor());
    }
}

// Width zero alone hides the outline; the colour can stay because OnableOnline writes both again.
void TM_Model_Color::OndisableOnline() {
    if (auto* r = Renderer()) r->material.set_float("_Outline", 0);
}

void TM_Model_Color::load(const nlohmann::json& fields, eng::LoadContext& ctx) {
    ctx.read(fields, "disableColor", disableColor);
}

// ---- TM_Model ----

void TM_Model::load(const nlohmann::json& fields, eng::LoadContext& ctx) {
    ctx.read(fields, "outlineRandom", outlineRandom);
    ctx.read(fields, "scale", scale);
    ctx.read(fields, "rotate", rotate);
    ctx.read(fields, "offset", offset);
    ctx.read(fields, "disableColor", disableColor);
    ctx.read(fields, "axis", axis);
    ctx.ref(fields, "SkinModelObjs", SkinModelObjs);
}

void TM_Model::awake() {
    // Drawn as one mesh (its parts' colours in the vertices), with a soft shadow under it.
    if (!game_object()->get_component<eng::MeshGroup>())
        game_object()->add_component<eng::MeshGroup>()->contact_shadow = kContactShadow;
    // Models never fall: there is no physics body to make kinematic, ray casts only need the collider.
    if (SkinModelObjs.size() == 1) {
        // A single-skin model keeps its colour here, so its part needs no TM_Model_Color to be
        // greyed and restored.
        eng::GameObject* skin = SkinModelObjs[0].get();
        eng::MeshRenderer* r = skin ? skin->get_component<eng::MeshRenderer>() : nullptr;
        if (!r && skin) r = skin->get_component_in_children<eng::MeshRenderer>(true);
        if (r) startColor = r->material.get_color("_Color");
    }
    for (TM_Model_Color* c : SkinColors()) c->Init();
}

void TM_Model::Init(int _modelID, eng::vec3 _pos, eng::GameObject* _parent) {
    modelID = _modelID;
    modelState = ModelState::Normal;
    eng::Transform& tr = transform();
    if (_parent) {
        tr.set_parent(&_parent->transform(), true);
        // The parent passed in is the slot, so the owning box or board is one level above it.
        // Without a parent, parent_Tra keeps its earlier value.
        parent_Tra = _parent->parent();
    }
    // Only x of the current scale counts, and the result replaces all three axes. The factor
    // multiplies what is already there: scale 0.5 turns 2 into 1, and a second Init on the same
    // model would turn that into 0.5.
    const float s = tr.local_scale().x * scale;
    tr.set_local_scale(eng::vec3(s));
    startScale = tr.local_scale();
    tr.set_local_position(_pos + offset);
    startPos = tr.local_position();
    // Cleared first so that a repeated Init does not list renderers twice.
    meshs.clear();
    for (eng::MeshRenderer* r : game_object()->get_components_in_children<eng::MeshRenderer>(true))
        meshs.emplace_back(r);
}

void TM_Model::update() {
    if (modelState != ModelState::Selected) return;
    // Scaling by frame time keeps the spin rate independent of frame rate: modelSpeed 0.5 over a
    // 0.02 s frame gives 2 degrees.
    const float degrees = StaticData::modelSpeed * eng::time().delta * 200.0f;
    eng::Transform& tr = transform();
    // Multiplying on the right turns the model about its own axis, whatever pose it already has.
    tr.set_local_rotation(tr.local_rotation() * eng::angle_axis(degrees, axis));
}

void TM_Model::OnShake() {
    start_routine(IOnShake());
}

void TM_Model::FinishMove() {
    eng::tween::kill_all_of(&transform(), true);
}

// The scale tweens carry the model's own id, not its object's, so the kills of moves (FinishMove, the
// wave) leave them running: a shake cut short would otherwise leave the model shrunk for good.
eng::Routine TM_Model::IOnShake() {
    // The waits are shorter than the tweens, so each step starts before the previous one has had
    // its full time: at 0, 0.03, 0.06 and 0.11 s, the last ending near 0.21 s. Targets are
    // multiples of startScale, not of the current size, so repeated shakes do not drift; from 2
    // they are 1.6, 2.3, 1.5 and 2.
    eng::Transform& tr = transform();
    eng::tween::scale(tr, startScale * 0.8f, 0.08f).id(this);
    co_await eng::wait(0.03);
    eng::tween::scale(tr, startScale * 1.15f, 0.08f).id(this);
    co_await eng::wait(0.03);
    eng::tween::scale(tr, startScale * 0.75f, 0.08f).id(this);
    co_await eng::wait(0.05);
    eng::tween::scale(tr, startScale, 0.1f).id(this);
    co_await eng::wait(0.06);
}

// Parts without a TM_Model_Color are left out, so an index into this list need not match one into
// SkinModelObjs.
std::vector<TM_Model_Color*> TM_Model::SkinColors() const {
    std::vector<TM_Model_Color*> out;
    for (const auto& skin : SkinModelObjs)
        if (eng::GameObject* o = skin.get())
            if (auto* c = o->get_component<TM_Model_Color>()) out.push_back(c);
    return out;
}

void TM_Model::OnableColor() {
    if (SkinModelObjs.size() == 1) {
        if (eng::GameObject* o = SkinModelObjs[0].get())
            for (auto* r : o->get_components<eng::MeshRenderer>())
                r->material.set_color("_Color", startColor);
        return;
    }
    for (TM_Model_Color* c : SkinColors()) c->OnableColor();
}

void TM_Model::OndisableColor() {
    if (SkinModelObjs.size() == 1) {
        if (eng::GameObject* o = SkinModelObjs[0].get())
            for (auto* r : o->get_components<eng::MeshRenderer>())
                r->material.set_color("_Color", disableColor);
        return;
    }
    for (TM_Model_Color* c : SkinColors()) c->OndisableColor();
}

void TM_Model::SetOutline(bool on) {
    // All or nothing: with outlineRandom 2, a model of three parts outlines parts 0 and 1, while a
    // model of one part gets no outline at all.
    if (outlineRandom <= 0 || static_cast<int>(SkinModelObjs.size()) < outlineRandom) return;
    for (int i = 0; i < outlineRandom; ++i) {
        eng::GameObject* o = SkinModelObjs[i].get();
        auto* c = o ? o->get_component<TM_Model_Color>() : nullptr;
        if (!c) continue;
        on ? c->OnableOnline() : c->OndisableOnline();
    }
}

void TM_Model::SetShadows(bool on) {
    // The list is empty until Init has run, so an earlier call changes nothing; renderers added
    // later are not reached.
    for (const auto& r : meshs)
        if (eng::MeshRenderer* m = r.get()) {
            m->cast_shadows = on;
            m->receive_shadows = on;
        }
}
