#include "platform/desktop/OpenALAudio.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

#include "platform/core/Log.h"

namespace fw {

namespace {
uint32_t U32(const std::string& b, size_t at) {
    return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 | static_cast<uint8_t>(b[at + 2]) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
uint16_t U16(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}
}  // namespace

bool OpenALAudio::ParseWav(const std::string& b, int& channels, int& rate, std::string& samples) {
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return false;
    bool haveFormat = false;
    for (size_t at = 12; at + 8 <= b.size();) {
        const std::string id = b.substr(at, 4);
        const uint32_t size = U32(b, at + 4);
        const size_t body = at + 8;
        if (size > b.size() - body) return false;
        if (id == "fmt " && size >= 16) {
            if (U16(b, body) != 1 || U16(b, body + 14) != 16) return false;  // PCM, 16 bits
            channels = U16(b, body + 2);
            rate = static_cast<int>(U32(b, body + 4));
            haveFormat = channels == 1 || channels == 2;
        } else if (id == "data" && haveFormat) {
            samples = b.substr(body, size);
            return rate > 0;
        }
        at = body + size + (size & 1);
    }
    return false;
}

bool OpenALAudio::DecodeOgg(const std::string& b, int& channels, int& rate, std::string& samples) {
    if (b.size() < 4 || b.compare(0, 4, "OggS") != 0 || b.size() > 0x7fffffff) return false;
    short* pcm = nullptr;
    const int frames = stb_vorbis_decode_memory(reinterpret_cast<const unsigned char*>(b.data()), static_cast<int>(b.size()),
                                                &channels, &rate, &pcm);
    if (frames <= 0 || !pcm || (channels != 1 && channels != 2) || rate <= 0) {
        std::free(pcm);
        return false;
    }
    samples.assign(reinterpret_cast<const char*>(pcm), static_cast<size_t>(frames) * channels * sizeof(short));
    std::free(pcm);
    return true;
}

namespace {
void IgnoreAlsa(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

void OpenALAudio::QuietLibraries() {
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    // ALSA prints through a handler of its own; the library OpenAL loads is this one.
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    if (void* alsa = dlopen("libasound.so.2", RTLD_LAZY))
        if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"))) set(IgnoreAlsa);
}

OpenALAudio::OpenALAudio(std::string root) : root_(std::move(root)) {
    ALCdevice* dev = alcOpenDevice(nullptr);
    if (!dev) {
        Log::Write("audio: no sound device; the game plays silently");
        return;
    }
    ALCcontext* ctx = alcCreateContext(dev, nullptr);
    if (!ctx || !alcMakeContextCurrent(ctx)) {
        Log::Write("audio: no sound context; the game plays silently");
        if (ctx) alcDestroyContext(ctx);
        alcCloseDevice(dev);
        return;
    }
    device_ = dev;
    context_ = ctx;
}

OpenALAudio::~OpenALAudio() {
    decoding_.clear();  // waits for any decode still running
    if (!context_) return;
    for (auto& [id, v] : voices_) {
        alSourceStop(v.source);
        alDeleteSources(1, &v.source);
    }
    for (auto& [path, buf] : buffers_) alDeleteBuffers(1, &buf);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(context_));
    alcCloseDevice(static_cast<ALCdevice*>(device_));
}

std::shared_ptr<AudioClip> OpenALAudio::Load(const std::string& path) {
    if (path.empty()) return nullptr;
    Pump();
    bool ogg = true;
    std::ifstream in(root_ + "/" + path + ".ogg", std::ios::binary);
    if (!in) {
        ogg = false;
        in.open(root_ + "/" + path + ".wav", std::ios::binary);
    }
    if (!in) return nullptr;
    std::ostringstream ss;
    ss << in.rdbuf();
    int channels = 0, rate = 0;
    std::string samples;
    if (ogg) {
        // The length comes from the stream's last page; the samples follow on another thread.
        std::string bytes = ss.str();
        int error = 0;
        stb_vorbis* v = bytes.size() < 0x7fffffff && bytes.compare(0, 4, "OggS") == 0
                            ? stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                     static_cast<int>(bytes.size()), &error, nullptr)
                            : nullptr;
        const unsigned frames = v ? stb_vorbis_stream_length_in_samples(v) : 0;
        const stb_vorbis_info info = v ? stb_vorbis_get_info(v) : stb_vorbis_info{};
        if (v) stb_vorbis_close(v);
        if (!v || frames == 0 || info.sample_rate == 0 || (info.channels != 1 && info.channels != 2)) {
            Log::Write("audio: " + path + " is not an Ogg Vorbis stream");
            return nullptr;
        }
        auto clip = std::make_shared<AudioClip>();
        clip->path = path;
        clip->length = static_cast<float>(frames) / static_cast<float>(info.sample_rate);
        if (context_ && !buffers_.count(path) && !decoding_.count(path))
            decoding_[path] = std::async(std::launch::async, [b = std::move(bytes)] {
                Decoded d;
                if (!DecodeOgg(b, d.channels, d.rate, d.samples)) d.samples.clear();
                return d;
            });
        return clip;
    }
    if (!ParseWav(ss.str(), channels, rate, samples)) {
        Log::Write("audio: " + path + " is not a 16-bit PCM WAV");
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->path = path;
    clip->length = static_cast<float>(samples.size()) / (2.f * channels * rate);
    if (context_ && !buffers_.count(path)) {
        ALuint buf = 0;
        alGenBuffers(1, &buf);
        alBufferData(buf, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples.data(),
                     static_cast<ALsizei>(samples.size()), rate);
        buffers_[path] = buf;
    }
    return clip;
}

void OpenALAudio::Reap() {
    // Finished one-shot voices free their sources; their numbers stay valid for Stop.
    for (auto& [id, v] : voices_) {
        if (!v.source) continue;
        ALint state = 0;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        if (state == AL_STOPPED) {
            alDeleteSources(1, &v.source);
            v.source = 0;
        }
    }
}

void OpenALAudio::Pump() {
    for (auto it = decoding_.begin(); it != decoding_.end();) {
        if (it->second.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            ++it;
            continue;
        }
        const std::string path = it->first;
        Decoded d = it->second.get();
        it = decoding_.erase(it);
        if (d.samples.empty()) {
            Log::Write("audio: " + path + " does not decode");
            continue;
        }
        ALuint buf = 0;
        alGenBuffers(1, &buf);
        alBufferData(buf, d.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, d.samples.data(),
                     static_cast<ALsizei>(d.samples.size()), d.rate);
        buffers_[path] = buf;
        for (auto& [id, v] : voices_) {
            if (v.waiting != path || !v.source) continue;
            v.waiting.clear();
            alSourcei(v.source, AL_BUFFER, static_cast<ALint>(buf));
            alSourcePlay(v.source);
        }
    }
}

int OpenALAudio::Play(const AudioClip& clip, float volume, bool loop, bool muted) {
    const int id = next_++;
    Voice v{0, volume, muted, {}};
    if (context_) {
        Reap();
        Pump();
        auto it = buffers_.find(clip.path);
        const bool later = it == buffers_.end() && decoding_.count(clip.path);
        if (it != buffers_.end() || later) {
            alGenSources(1, &v.source);
            alSourcei(v.source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
            alSourcef(v.source, AL_GAIN, muted ? 0.f : volume);
            if (later) {
                v.waiting = clip.path;
            } else {
                alSourcei(v.source, AL_BUFFER, static_cast<ALint>(it->second));
                alSourcePlay(v.source);
            }
        }
    }
    voices_[id] = v;
    return id;
}

void OpenALAudio::SetVolume(int voice, float volume) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    it->second.volume = volume;
    if (it->second.source) alSourcef(it->second.source, AL_GAIN, it->second.muted ? 0.f : volume);
}

void OpenALAudio::SetMuted(int voice, bool muted) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    it->second.muted = muted;
    if (it->second.source) alSourcef(it->second.source, AL_GAIN, muted ? 0.f : it->second.volume);
}

void OpenALAudio::Stop(int voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    if (it->second.source) {
        alSourceStop(it->second.source);
        alDeleteSources(1, &it->second.source);
    }
    voices_.erase(it);
}

}  // namespace fw
