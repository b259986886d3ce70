/*
 * Output backend that makes no sound: its overrides have empty bodies, so clips, gains and loop
 * flags handed to it are simply dropped, and it opens no device and holds no state.
 */
#include "engine/audio/audio_backend.h"

namespace eng {
namespace {

class NullBackend final : public AudioBackend {
public:
    std::string_view name() const override { return "null"; }
    void play(SourceId, const ClipPtr&, float, bool, double) override {}
    void stop(SourceId) override {}
    void set_gain(SourceId, float) override {}
    void set_loop(SourceId, bool) override {}
    void release(SourceId) override {}
    void set_listener_gain(float) override {}
};

}  // namespace

std::unique_ptr<AudioBackend> make_null_backend() {
    return std::make_unique<NullBackend>();
}

}  // namespace eng
