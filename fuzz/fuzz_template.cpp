// A template (prefab): instantiated with every engine and game component registered, woken, then
// destroyed with the input's own engine context. The shipped templates it may name stay resolvable.
#include <nlohmann/json.hpp>

#include "engine/assets/resources.h"
#include "engine/assets/template.h"
#include "engine/core/context.h"
#include "fuzz_common.h"
#include "game/app/game_scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet_logs();
    static const bool ready = [] {
        eng::Resources::set_root(fuzz::shipped_assets());
        cs::RegisterComponents();
        return true;
    }();
    (void)ready;
    const nlohmann::json j = nlohmann::json::parse(fuzz::text(data, size), nullptr, false);
    if (j.is_discarded()) return 0;
    eng::ContextScope context;  // the objects, their hooks and origins go with it
    std::string error;
    if (eng::GameObject* obj = eng::Templates::instantiate_json(j, nullptr, "Prefabs/Fuzz", &error)) {
        (void)eng::Templates::clone(obj, nullptr, &error);
    }
    return 0;
}
