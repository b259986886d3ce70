// OpenAL output. One AL source per mixer source, made on first play; one AL buffer per clip, uploaded as
// 16-bit PCM when the clip is prepared (or on first play) and dropped once nothing holds the clip any more.
#include <AL/al.h>
#include <AL/alc.h>

#include <unordered_map>
#include <vector>

#include "engine/audio/audio_backend.h"

namespace eng {
namespace {

class OpenAlBackend final : public AudioBackend {
public:
    // Takes over both handles, which the destructor destroys and closes. CONTEXT must already be
    // current, as make_openal_backend leaves it, because the al* calls act on whichever context is
    // current.
    OpenAlBackend(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {}

    ~OpenAlBackend() override {
        // Sources go before buffers because AL refuses to delete a buffer that is still attached
        // to a source. Both need the context to be current, so it is detached and destroyed only
        // afterwards, and the device closes last.
        for (auto& [id, s] : sources_) alDeleteSources(1, &s.al);
        for (auto& [ptr, b] : buffers_) alDeleteBuffers(1, &b.al);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }

    std::string_view name() const override { return "openal"; }

    void play(SourceId id, const ClipPtr& clip, float gain, bool loop, double offset) override {
        const ALuint buffer = buffer_for(clip);
        Slot* s = slot(id, true);
        // Without a source or a usable buffer the call ends here, before anything the source was
        // already playing is disturbed.
        if (!s || !buffer) return;
        // AL accepts a new AL_BUFFER only on a source that is not playing or paused, so the stop
        // has to come first.
        alSourceStop(s->al);
        alSourcei(s->al, AL_BUFFER, ALint(buffer));
        s->clip = clip;
        alSourcef(s->al, AL_GAIN, gain);
        alSourcei(s->al, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        alSourcef(s->al, AL_SEC_OFFSET, float(offset));
        alSourcePlay(s->al);
    }

    void stop(SourceId id) override {
        Slot* s = slot(id, false);
        if (!s || !s->clip) return;
        alSourceStop(s->al);
        // Detaching the buffer and dropping the clip reference together lets update() delete the
        // buffer once nobody else holds the clip.
        alSourcei(s->al, AL_BUFFER, 0);
        s->clip.reset();
    }

    void set_gain(SourceId id, float gain) override {
        if (Slot* s = slot(id, true)) alSourcef(s->al, AL_GAIN, gain);
    }

    void set_loop(SourceId id, bool loop) override {
        if (Slot* s = slot(id, true)) alSourcei(s->al, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    }

    void release(SourceId id) override {
        auto it = sources_.find(id);
        if (it == sources_.end()) return;
        alSourceStop(it->second.al);
        alDeleteSources(1, &it->second.al);
        sources_.erase(it);
    }

    void set_listener_gain(float gain) override { alListenerf(AL_GAIN, gain); }

    void prepare(const ClipPtr& clip) override { buffer_for(clip); }

    void update() override {
        // Drop buffers whose clip only this cache still holds.
        for (auto it = buffers_.begin(); it != buffers_.end();) {
            // A count of 1 is the reference in this map entry. A source with the clip attached
            // holds another in its Slot, so an attached buffer is not deleted here.
            if (it->second.clip.use_count() == 1) {
                alDeleteBuffers(1, &it->second.al);
                it = buffers_.erase(it);
            } else {
                ++it;
            }
        }
    }

private:
    struct Slot {
        ALuint al = 0;  // the AL source
        ClipPtr clip;   // attached clip, keeps its buffer alive
    };
    struct Buffer {
        ALuint al = 0;  // the AL buffer
        ClipPtr clip;   // the clip it was made from
    };

    Slot* slot(SourceId id, bool create) {
        auto it = sources_.find(id);
        if (it != sources_.end()) return &it->second;
        if (!create) return nullptr;
        Slot s;
        // Clears any older error, so the check below reports only on alGenSources.
        alGetError();
        alGenSources(1, &s.al);
        if (alGetError() != AL_NO_ERROR) return nullptr;  // out of AL sources: this one stays silent
        // Placed at the listener itself, so mono clips get no distance fade or panning.
        alSourcei(s.al, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(s.al, AL_POSITION, 0.0f, 0.0f, 0.0f);
        return &sources_.emplace(id, std::move(s)).first->second;
    }

    ALuint buffer_for(const ClipPtr& clip) {
        // ready() is tested before the samples are looked at, since the worker may still be
        // writing them. The 0 returned means "no buffer" to play().
        if (!clip || !clip->ready() || clip->frames() == 0 || (clip->channels != 1 && clip->channels != 2))
            return 0;
        // The raw address is a sound key because the entry also holds the clip, so the address
        // cannot be reused while it is listed. Looking here before testing samples_released()
        // keeps an uploaded clip playable after its samples are gone.
        auto it = buffers_.find(clip.get());
        if (it != buffers_.end()) return it->second.al;
        if (clip->samples_released()) return 0;  // prepared once and dropped: nothing holds it any more
        std::vector<int16_t> pcm(clip->samples.size());
        for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = to_pcm16(clip->samples[i]);
        Buffer b;
        b.clip = clip;
        alGetError();
        alGenBuffers(1, &b.al);
        if (alGetError() != AL_NO_ERROR) return 0;
        alBufferData(b.al, clip->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                     ALsizei(pcm.size() * sizeof(int16_t)), AudioClip::kSampleRate);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &b.al);
            return 0;
        }
        return buffers_.emplace(clip.get(), std::move(b)).first->second.al;
    }

    ALCdevice* device_;
    ALCcontext* context_;
    std::unordered_map<SourceId, Slot> sources_;            // AL sources by mixer id
    std::unordered_map<const AudioClip*, Buffer> buffers_;  // uploaded clips
};

}  // namespace

std::unique_ptr<AudioBackend> make_openal_backend(std::string* error) {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        if (error) *error = "OpenAL could not open the default device";
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    // On failure things are undone in reverse order, the context before its device.
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        if (error) *error = "OpenAL could not create a context";
        return nullptr;
    }
    return std::make_unique<OpenAlBackend>(device, context);
}

}  // namespace eng
