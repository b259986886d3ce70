// A vector sprite: parsed, then rasterised at a small size (the size a widget draws it at).
#include <nlohmann/json.hpp>

#include "engine/ui/vector_sprite.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet_logs();
    const nlohmann::json j = nlohmann::json::parse(fuzz::text(data, size), nullptr, false);
    if (j.is_discarded()) return 0;
    try {
        const eng::VectorSprite sprite = eng::parse_sprite(j, "Sprites/Fuzz");
        (void)eng::rasterize_sprite(sprite, 48, 48);
    } catch (const eng::SpriteError&) {
    }
    return 0;
}
