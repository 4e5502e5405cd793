/*
 * Turns clip files into OpenAL sound along two paths that meet in a table of numbered voices. Load
 * checks a file and, with a context open, stores it by path: WAV samples in an OpenAL buffer that
 * voices share, Ogg data as compressed bytes. Play looks the path up and makes a voice, which for
 * a WAV starts at once and for an Ogg stays silent until Pump has queued its first piece.
 * SetVolume, SetMuted and Stop then reach the voice by its number. A null context_ is the mark of
 * silent running, and nothing calls OpenAL while it is null.
 */
#include "platform/desktop/OpenALAudio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/efx.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

#include "platform/core/Log.h"

namespace fw {

namespace {
// Reads four bytes at `at`, lowest first: 44 AC 00 00 gives 0xAC44, or 44100. The uint8_t casts
// stop a byte of 0x80 or more from being sign-extended over its neighbours. The caller must have
// checked that at + 4 lies within the string.
uint32_t U32(const std::string& b, size_t at) {
    return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 | static_cast<uint8_t>(b[at + 2]) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
uint16_t U16(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}
}  // namespace

// Walks the RIFF chunks from byte 12, after the "RIFF", size and "WAVE" fields. The format chunk
// has to come before the data, since a data chunk met earlier is stepped over like an unknown one.
// The outputs mean something only when this returns true.
bool OpenALAudio::ParseWav(const std::string& b, int& channels, int& rate, std::string& samples) {
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return false;
    bool haveFormat = false;
    for (size_t at = 12; at + 8 <= b.size();) {
        const std::string id = b.substr(at, 4);
        const uint32_t size = U32(b, at + 4);
        const size_t body = at + 8;
        // The loop condition keeps body within the string, so the subtraction cannot wrap;
        // comparing this way round also avoids overflow in body + size.
        if (size > b.size() - body) return false;
        if (id == "fmt " && size >= 16) {
            if (U16(b, body) != 1 || U16(b, body + 14) != 16) return false;  // PCM, 16 bits
            channels = U16(b, body + 2);
            rate = static_cast<int>(U32(b, body + 4));
            // Another channel count leaves this false, so the data chunk is passed over and the
            // walk ends in failure.
            haveFormat = channels == 1 || channels == 2;
        } else if (id == "data" && haveFormat) {
            samples = b.substr(body, size);
            return rate > 0;
        }
        // Chunks start on even offsets, so an odd size is followed by a pad byte: a 5-byte chunk
        // with its body at 20 puts the next header at 26.
        at = body + size + (size & 1);
    }
    return false;
}

bool OpenALAudio::DecodeOgg(const std::string& b, int& channels, int& rate, std::string& samples) {
    if (b.size() < 4 || b.compare(0, 4, "OggS") != 0 || b.size() > 0x7fffffff) return false;
    short* pcm = nullptr;
    const int frames = stb_vorbis_decode_memory(reinterpret_cast<const unsigned char*>(b.data()), static_cast<int>(b.size()),
                                                &channels, &rate, &pcm);
    // The decoder reports failure as a negative count, which may come with no buffer at all; free
    // accepts null, so one exit serves each case.
    if (frames <= 0 || !pcm || (channels != 1 && channels != 2) || rate <= 0) {
        std::free(pcm);
        return false;
    }
    // frames counts samples per channel, so 1000 stereo frames make 1000 * 2 * 2 = 4000 bytes.
    samples.assign(reinterpret_cast<const char*>(pcm), static_cast<size_t>(frames) * channels * sizeof(short));
    std::free(pcm);
    return true;
}

// Each call makes a decoder with its own position, so several voices can play one clip while
// sharing its compressed bytes.
std::unique_ptr<OpenALAudio::OggStream> OpenALAudio::OggStream::Open(std::shared_ptr<const std::string> bytes) {
    if (!bytes || bytes->size() < 4 || bytes->compare(0, 4, "OggS") != 0 || bytes->size() > 0x7fffffff) return nullptr;
    int error = 0;
    stb_vorbis* v = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes->data()),
                                           static_cast<int>(bytes->size()), &error, nullptr);
    if (!v) return nullptr;
    const stb_vorbis_info info = stb_vorbis_get_info(v);
    if ((info.channels != 1 && info.channels != 2) || info.sample_rate == 0) {
        stb_vorbis_close(v);
        return nullptr;
    }
    std::unique_ptr<OggStream> s(new OggStream());
    // The decoder keeps a pointer into these bytes rather than a copy, so the stream must hold a
    // share of them for as long as the decoder lives.
    s->bytes_ = std::move(bytes);
    s->vorbis_ = v;
    s->channels_ = info.channels;
    s->rate_ = static_cast<int>(info.sample_rate);
    return s;
}

OpenALAudio::OggStream::~OggStream() {
    // Runs before the members are destroyed, so bytes_ is still there while the decoder closes.
    if (vorbis_) stb_vorbis_close(static_cast<stb_vorbis*>(vorbis_));
}

unsigned OpenALAudio::OggStream::frames() const {
    return stb_vorbis_stream_length_in_samples(static_cast<stb_vorbis*>(vorbis_));
}

size_t OpenALAudio::OggStream::Read(short* out, size_t frames, bool loop) {
    auto* v = static_cast<stb_vorbis*>(vorbis_);
    size_t done = 0;
    bool restarted = false;  // a stream with nothing after its start ends rather than spins
    while (done < frames) {
        // The cap keeps the count below, in shorts rather than frames, well inside an int: at most
        // 2^20 * 2.
        const size_t want = std::min<size_t>(frames - done, 1 << 20);
        const int got = stb_vorbis_get_samples_short_interleaved(v, channels_, out + done * channels_,
                                                                 static_cast<int>(want * channels_));
        if (got > 0) {
            done += static_cast<size_t>(got);
            restarted = false;
            continue;
        }
        // With loop set, a 30-frame stream asked for 100 frames is read as 30, 30, 30 and 10, with
        // a seek to the start between reads. A second empty read straight after a seek ends the
        // loop.
        if (!loop || restarted || !stb_vorbis_seek_start(v)) break;
        restarted = true;
    }
    return done;
}

namespace {
void IgnoreAlsa(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

void OpenALAudio::QuietLibraries() {
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    // ALSA prints through a handler of its own; the library OpenAL loads is this one.
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    // The handle is left open on purpose of effect: the library stays loaded with the handler in
    // place. Where the library or the symbol is missing, nothing is changed.
    if (void* alsa = dlopen("libasound.so.2", RTLD_LAZY))
        if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"))) set(IgnoreAlsa);
}

OpenALAudio::OpenALAudio(std::string root) : root_(std::move(root)) {
    ALCdevice* dev = alcOpenDevice(nullptr);
    if (!dev) {
        Log::Write("audio: no sound device; the game plays silently");
        return;
    }
    // No voice is sent to an effect: without the library's two sends each, its 256 voices'
    // mixing state (made up front) is 0.8 MB smaller.
    const ALCint attributes[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};
    ALCcontext* ctx = alcCreateContext(dev, attributes);
    if (!ctx || !alcMakeContextCurrent(ctx)) {
        Log::Write("audio: no sound context; the game plays silently");
        if (ctx) alcDestroyContext(ctx);
        alcCloseDevice(dev);
        return;
    }
    // Set only once both device and context are usable, so the two are either both null or both
    // valid.
    device_ = dev;
    context_ = ctx;
}

OpenALAudio::~OpenALAudio() {
    if (!context_) return;
    // Sources go before the shared buffers, because OpenAL refuses to delete a buffer still
    // attached to a source. The context is then made non-current before it is destroyed, and the
    // device closes last.
    for (auto& [id, v] : voices_) Release(v);
    for (auto& [path, buf] : buffers_) alDeleteBuffers(1, &buf);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(context_));
    alcCloseDevice(static_cast<ALCdevice*>(device_));
}

std::shared_ptr<AudioClip> OpenALAudio::Load(const std::string& path) {
    if (path.empty()) return nullptr;
    bool ogg = true;
    std::ifstream in(root_ + "/" + path + ".ogg", std::ios::binary);
    if (!in) {
        ogg = false;
        // A successful open clears the failure left by the first attempt, so the test below judges
        // the WAV alone.
        in.open(root_ + "/" + path + ".wav", std::ios::binary);
    }
    if (!in) return nullptr;
    std::ostringstream ss;
    ss << in.rdbuf();
    int channels = 0, rate = 0;
    std::string samples;
    if (ogg) {
        // The length comes from the stream's last page; the samples are decoded as it plays.
        auto bytes = std::make_shared<const std::string>(ss.str());
        // This decoder only validates and measures the stream and is dropped on return; Play opens
        // another for each voice.
        std::unique_ptr<OggStream> probe = OggStream::Open(bytes);
        const unsigned frames = probe ? probe->frames() : 0;
        if (!probe || frames == 0) {
            Log::Write("audio: " + path + " is not an Ogg Vorbis stream");
            return nullptr;
        }
        auto clip = std::make_shared<AudioClip>();
        clip->path = path;
        clip->length = static_cast<float>(frames) / static_cast<float>(probe->rate());
        // Loading a path again replaces the map's share only; a voice already playing keeps the
        // bytes it was opened with.
        if (context_) streams_[path] = std::move(bytes);
        return clip;
    }
    if (!ParseWav(ss.str(), channels, rate, samples)) {
        Log::Write("audio: " + path + " is not a 16-bit PCM WAV");
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->path = path;
    // Two bytes a sample: 176400 bytes of stereo at 44100 Hz give 176400 / (2 * 2 * 44100) = 1
    // second.
    clip->length = static_cast<float>(samples.size()) / (2.f * channels * rate);
    // A path loaded before keeps its buffer, which voices may still be attached to. alBufferData
    // copies the samples, so the local string can go afterwards.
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
    // Finished one-shot voices free their sources; their numbers stay valid for Stop. A streamed
    // voice that stopped may only have run dry: Pump decides.
    for (auto& [id, v] : voices_) {
        // Source 0 marks a voice that never sounded or has already been freed.
        if (!v.source || v.stream) continue;
        ALint state = 0;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        if (state == AL_STOPPED) {
            alDeleteSources(1, &v.source);
            v.source = 0;
        }
    }
}

// Leaves the voice empty but still in voices_, and does nothing harmful when called twice. The
// source must go before the buffers queued on it. `buffers` already includes the spare ones, so
// `spare` is only cleared; a WAV's shared buffer belongs to buffers_ and is not deleted here.
void OpenALAudio::Release(Voice& v) {
    if (v.source) {
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0);  // unqueues whatever is still queued
        alDeleteSources(1, &v.source);
        v.source = 0;
    }
    if (!v.buffers.empty()) alDeleteBuffers(static_cast<ALsizei>(v.buffers.size()), v.buffers.data());
    v.buffers.clear();
    v.spare.clear();
    v.stream.reset();
}

void OpenALAudio::Refill(Voice& v) {
    ALint played = 0;
    alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &played);
    for (; played > 0; --played) {
        ALuint buf = 0;
        alSourceUnqueueBuffers(v.source, 1, &buf);
        v.spare.push_back(buf);
    }
    // One piece a call spreads the decoding out: a new voice needs four calls to fill its queue.
    // At 44100 Hz stereo a piece is 22050 frames, or 44100 shorts.
    if (!v.drained && !v.spare.empty()) {
        const size_t frames = static_cast<size_t>(kStreamPiece * static_cast<float>(v.stream->rate()));
        piece_.resize(frames * static_cast<size_t>(v.stream->channels()));
        const size_t got = v.stream->Read(piece_.data(), frames, v.loop);
        if (got < frames) v.drained = true;  // its end (or damage): what is queued plays out
        if (got > 0) {
            // Taken from spare only when there is something to queue, so an empty read loses no
            // buffer.
            const ALuint buf = v.spare.back();
            v.spare.pop_back();
            alBufferData(buf, v.stream->channels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, piece_.data(),
                         static_cast<ALsizei>(got * static_cast<size_t>(v.stream->channels()) * sizeof(short)), v.stream->rate());
            alSourceQueueBuffers(v.source, 1, &buf);
        }
    }
    // Asked after queueing, so that a new voice's first piece is counted and starts it.
    ALint state = 0, queued = 0;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    alGetSourcei(v.source, AL_BUFFERS_QUEUED, &queued);
    if (state != AL_PLAYING && queued > 0) {
        alSourcePlay(v.source);  // its first piece, or after running dry
    } else if (state == AL_STOPPED && v.drained) {
        // The map entry stays, so Pump's walk over voices_ remains valid and Stop still finds the
        // number.
        Release(v);  // played to its end
    }
}

void OpenALAudio::Pump() {
    if (!context_) return;
    for (auto& [id, v] : voices_)
        if (v.stream && v.source) Refill(v);
}

int OpenALAudio::Play(const AudioClip& clip, float volume, bool loop, bool muted) {
    // A number is handed out even when nothing can sound, so callers treat a silent voice like any
    // other.
    const int id = next_++;
    Voice v;
    v.volume = volume;
    v.muted = muted;
    if (context_) {
        // Gives back the sources of finished voices before asking for another, as a device has a
        // limited number.
        Reap();
        auto stream = streams_.find(clip.path);
        auto it = buffers_.find(clip.path);
        if (stream != streams_.end()) v.stream = OggStream::Open(stream->second);
        if (v.stream || it != buffers_.end()) {
            alGenSources(1, &v.source);
            // Muting sets the gain to 0 and leaves the voice running, so its position moves on
            // unheard.
            alSourcef(v.source, AL_GAIN, muted ? 0.f : volume);
            if (v.stream) {
                // Looped by the decoder: the queue itself never loops.
                v.loop = loop;
                v.buffers.resize(kStreamBuffers);
                alGenBuffers(kStreamBuffers, v.buffers.data());
                // All buffers begin as spare, and Refill takes them from there.
                v.spare = v.buffers;
            } else {
                alSourcei(v.source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
                alSourcei(v.source, AL_BUFFER, static_cast<ALint>(it->second));
                alSourcePlay(v.source);
            }
        }
    }
    voices_[id] = std::move(v);
    return id;
}

void OpenALAudio::SetVolume(int voice, float volume) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    it->second.volume = volume;
    // While muted, a new volume is only remembered: set 0.5 now, and SetMuted(voice, false) later
    // applies 0.5.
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
    // Release comes before erase because Voice has no destructor that frees its OpenAL objects. A
    // number already stopped is no longer found, so stopping twice is harmless.
    Release(it->second);
    voices_.erase(it);
}

}  // namespace fw
