/*
 * Plays voices through OpenAL, either on an output device or on a loopback device whose mix goes
 * to a sink. Both ways of opening end in Finish, which takes over the device and context and
 * creates the sources. Voice numbers index the sources, and buffer ids index the buffer list.
 * OpenAL calls act on the current context, which Finish sets and the destructor sets again before
 * cleaning up.
 */
#include "engine/audio/OpenALBackend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace engine {

// A null deviceName opens the default device. Null is returned when no device opens or Finish
// fails, and CreateBackend then falls back to the null backend.
std::unique_ptr<OpenALBackend> OpenALBackend::Open(int voices, const char* deviceName) {
    ALCdevice* device = alcOpenDevice(deviceName);
    if (!device)
        return nullptr;
    const ALCint attributes[] = {ALC_MONO_SOURCES, std::max(voices, 1), 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    return Finish(device, context, voices);
}

std::unique_ptr<OpenALBackend> OpenALBackend::OpenLoopback(int voices, int sampleRate, Sink sink) {
    if (!sink || sampleRate <= 0 || alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE)
        return nullptr;
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !supported || !render)
        return nullptr;
    ALCdevice* device = open(nullptr);
    if (!device)
        return nullptr;
    // The device still belongs to this function here, so it is closed by hand; once Finish is
    // called, closing it is Finish's job.
    if (supported(device, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT) != ALC_TRUE) {
        alcCloseDevice(device);
        return nullptr;
    }
    // Plain stereo panning without HRTF or the output limiter, so levels in the mix are the levels
    // the game asked for.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, sampleRate, ALC_HRTF_SOFT, ALC_FALSE, ALC_OUTPUT_LIMITER_SOFT,
                                 ALC_FALSE, ALC_MONO_SOURCES, std::max(voices, 1), 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    auto b = Finish(device, context, voices);
    if (!b)
        return nullptr;
    b->sink_ = std::move(sink);
    b->sampleRate_ = sampleRate;
    b->render_ = reinterpret_cast<void (*)(ALCdevice_struct*, void*, int)>(render);
    return b;
}

std::unique_ptr<OpenALBackend> OpenALBackend::Finish(ALCdevice* device, ALCcontext* context, int voices) {
    if (!context || !alcMakeContextCurrent(context)) {
        if (context)
            alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    std::unique_ptr<OpenALBackend> b(new OpenALBackend());
    b->device_ = device;
    b->context_ = context;
    if (const ALCchar* n = alcGetString(device, ALC_DEVICE_SPECIFIER))
        b->deviceName_ = n;
    b->floatFormat_ = alIsExtensionPresent("AL_EXT_float32") == AL_TRUE;
    b->loopPoints_ = alIsExtensionPresent("AL_SOFT_loop_points") == AL_TRUE;
    // AudioSystem has already worked distance and Doppler into gain and pitch, so OpenAL must add
    // none of its own.
    alDistanceModel(AL_NONE);
    alDopplerFactor(0.0f);
    // Clears older errors, since the first check in the loop would otherwise take one for a failed
    // source.
    alGetError();
    for (int i = 0; i < voices; ++i) {
        ALuint s = 0;
        alGenSources(1, &s);
        if (alGetError() != AL_NO_ERROR)
            break;  // the device has fewer voices than asked for
        alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(s, AL_ROLLOFF_FACTOR, 0.0f);
        b->sources_.push_back(s);
    }
    // Destroying b here runs the destructor, which releases the context and the device.
    if (b->sources_.empty())
        return nullptr;
    return b;
}

void OpenALBackend::Advance(float seconds) {
    if (!sink_ || seconds <= 0.0f)
        return;
    // The mix follows the summed clock, rounded to whole frames: a 0.02 s frame (0.0199999996 as a
    // float) at 44.1 kHz is 882 frames every time, not now and then 881.
    elapsed_ += static_cast<double>(seconds);
    // Subtracting what was already rendered carries the rounding over to the next call. At 48 kHz,
    // steps of 1/144 s are 333.33 frames each and come out as 333, 334 and 333, exactly 1000 after
    // three.
    const long long frames = std::llround(elapsed_ * sampleRate_) - framesRendered_;
    if (frames <= 0)
        return;
    mix_.resize(static_cast<std::size_t>(frames) * 2);
    render_(device_, mix_.data(), static_cast<int>(frames));
    framesRendered_ += frames;
    sink_(mix_);
}

OpenALBackend::~OpenALBackend() {
    alcMakeContextCurrent(context_);
    for (ALuint s : sources_) {
        alSourceStop(s);
        // OpenAL does not delete a buffer that a source still holds, so the sources let go first.
        alSourcei(s, AL_BUFFER, 0);
    }
    if (!sources_.empty())
        alDeleteSources(static_cast<ALsizei>(sources_.size()), sources_.data());
    for (ALuint b : buffers_)
        if (b)
            alDeleteBuffers(1, &b);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
}

// Reading the error also clears it. The flag is shared by all callers, so after the first report
// later errors of other kinds stay silent too.
void OpenALBackend::CheckError(const char* what) {
    ALenum e = alGetError();
    if (e != AL_NO_ERROR && !reportedError_) {
        // Once is enough to know something is off; per-frame repeats would drown the log.
        reportedError_ = true;
        Log::Error("OpenAL error 0x{:x} in {}", static_cast<unsigned>(e), what);
    }
}

AudioBackend::BufferId OpenALBackend::CreateBuffer(const AudioClip& clip) {
    std::span<const float> in = clip.data();
    const int channels = clip.channels();
    // OpenAL takes mono and stereo; other layouts are folded down to mono.
    std::vector<float> folded;
    if (channels > 2) {
        folded.resize(static_cast<std::size_t>(clip.samples()));
        for (int f = 0; f < clip.samples(); ++f) {
            float sum = 0.0f;
            // Samples are interleaved: with 4 channels, frame 2 is read from indices 8 to 11. The
            // average, unlike the sum, stays within the range of its inputs.
            for (int c = 0; c < channels; ++c) sum += in[static_cast<std::size_t>(f * channels + c)];
            folded[static_cast<std::size_t>(f)] = sum / static_cast<float>(channels);
        }
        in = folded;
    }
    const bool stereo = channels == 2;
    ALuint buffer = 0;
    alGetError();
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR)
        return kNoBuffer;
    if (floatFormat_) {
        alBufferData(buffer, stereo ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32, in.data(),
                     static_cast<ALsizei>(in.size_bytes()), clip.frequency());
    } else {
        std::vector<int16_t> pcm(in.size());
        // Clamping comes first because a sample beyond full scale would not fit in 16 bits: 1.5
        // becomes 32767 instead of 49150.
        for (std::size_t i = 0; i < in.size(); ++i)
            pcm[i] = static_cast<int16_t>(std::clamp(in[i], -1.0f, 1.0f) * 32767.0f);
        alBufferData(buffer, stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                     static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), clip.frequency());
    }
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return kNoBuffer;
    }
    if (loopPoints_ && clip.hasLoopPoints()) {
        // Set before any source gets the buffer, as OpenAL refuses to change the loop points of a
        // buffer in use.
        const ALint points[2] = {clip.loopStart(), clip.loopEnd()};
        alBufferiv(buffer, AL_LOOP_POINTS_SOFT, points);
        CheckError("setting loop points");
    }
    // Zero marks a free slot, since OpenAL never hands out 0 as the name of a generated buffer.
    auto slot = std::find(buffers_.begin(), buffers_.end(), 0u);
    if (slot != buffers_.end()) {
        *slot = buffer;
        return static_cast<BufferId>(slot - buffers_.begin());
    }
    buffers_.push_back(buffer);
    return static_cast<BufferId>(buffers_.size() - 1);
}

// The slot is zeroed, not erased, so the other ids stay valid. Voices playing the buffer must be
// stopped first.
void OpenALBackend::DestroyBuffer(BufferId buffer) {
    if (buffer < 0 || buffer >= static_cast<BufferId>(buffers_.size()) || buffers_[buffer] == 0)
        return;
    alDeleteBuffers(1, &buffers_[buffer]);
    CheckError("deleting a buffer");
    buffers_[buffer] = 0;
}

// The sources are listener-relative, so the direction serves directly as a position. The zero
// direction of a 2D sound puts it at the listener, favouring no side.
void OpenALBackend::Apply(unsigned source, const VoiceParams& p) {
    alSourcef(source, AL_GAIN, std::clamp(p.gain, 0.0f, 1.0f));
    alSourcef(source, AL_PITCH, std::clamp(p.pitch, 0.0f, 255.0f));
    // OpenAL is right-handed: ahead is -z.
    alSource3f(source, AL_POSITION, p.direction.x, p.direction.y, -p.direction.z);
    alSourcei(source, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
}

void OpenALBackend::StartVoice(int voice, BufferId buffer, const VoiceParams& params, float offsetSeconds) {
    ALuint s = sources_.at(static_cast<std::size_t>(voice));
    // A source must be stopped before its buffer can change. The offset is set before playing so
    // that the sound begins there.
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, static_cast<ALint>(buffers_.at(static_cast<std::size_t>(buffer))));
    Apply(s, params);
    if (offsetSeconds > 0.0f)
        alSourcef(s, AL_SEC_OFFSET, offsetSeconds);
    alSourcePlay(s);
    CheckError("starting a voice");
}

void OpenALBackend::UpdateVoice(int voice, const VoiceParams& params) {
    Apply(sources_.at(static_cast<std::size_t>(voice)), params);
    CheckError("updating a voice");
}

// Detaching the buffer lets DestroyBuffer delete it later. The play position is lost, which is why
// AudioSystem::HoldVoice reads VoiceTime first.
void OpenALBackend::StopVoice(int voice) {
    ALuint s = sources_.at(static_cast<std::size_t>(voice));
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, 0);
}

bool OpenALBackend::VoiceStopped(int voice) const {
    // Preset to stopped so that a failed query counts as a finished voice. AL_INITIAL means the
    // source has not been played.
    ALint state = AL_STOPPED;
    alGetSourcei(sources_.at(static_cast<std::size_t>(voice)), AL_SOURCE_STATE, &state);
    return state == AL_STOPPED || state == AL_INITIAL;
}

float OpenALBackend::VoiceTime(int voice) const {
    ALfloat t = 0.0f;
    alGetSourcef(sources_.at(static_cast<std::size_t>(voice)), AL_SEC_OFFSET, &t);
    return t;
}

}  // namespace engine
