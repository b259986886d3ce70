/*
 * Builds a 16-bit PCM file as one byte string in memory and writes it in a single call, and parses
 * a file back from one string holding all its bytes. Both directions go through the small put and
 * get helpers, which fix the byte order as little-endian whatever the host uses. Reading walks the
 * chunks in file order, remembers what the format chunk said, and returns as soon as it has
 * decoded the first data chunk.
 */
#include "engine/audio/wav.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace eng {
namespace {

void put_u32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xff));
}
void put_u16(std::string& out, uint16_t v) {
    out.push_back(char(v & 0xff));
    out.push_back(char(v >> 8));
}
uint32_t get_u32(const std::string& d, size_t at) {
    uint32_t v = 0;
    // Starts at the highest byte, so 44 AC 00 00 (hex) gives 0xAC44 = 44100. The uint8_t cast
    // keeps bytes above 0x7f from sign-extending into the higher bits.
    for (int i = 3; i >= 0; --i) v = (v << 8) | uint8_t(d[at + i]);
    return v;
}
uint16_t get_u16(const std::string& d, size_t at) {
    return uint16_t(uint8_t(d[at]) | (uint8_t(d[at + 1]) << 8));
}

bool fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

}  // namespace

bool write_wav(const std::filesystem::path& file, const AudioClip& clip, std::string* error) {
    const uint32_t data_bytes = uint32_t(clip.samples.size() * 2);
    std::string out;
    out.reserve(44 + data_bytes);
    out += "RIFF";
    // The RIFF size leaves out its own 8-byte tag and size field: 44 header bytes - 8 = 36.
    put_u32(out, 36 + data_bytes);
    out += "WAVEfmt ";
    put_u32(out, 16);
    put_u16(out, 1);  // PCM
    put_u16(out, uint16_t(clip.channels));
    put_u32(out, AudioClip::kSampleRate);
    put_u32(out, AudioClip::kSampleRate * clip.channels * 2);
    put_u16(out, uint16_t(clip.channels * 2));
    put_u16(out, 16);
    out += "data";
    put_u32(out, data_bytes);
    for (float s : clip.samples) put_u16(out, uint16_t(to_pcm16(s)));
    std::ofstream f(file, std::ios::binary);
    if (!f.write(out.data(), std::streamsize(out.size())))
        return fail(error, "cannot write " + file.string());
    return true;
}

std::optional<WavData> read_wav(const std::filesystem::path& file, std::string* error) {
    std::ifstream f(file, std::ios::binary);
    if (!f) return fail(error, "cannot open " + file.string()), std::nullopt;
    const std::string d((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (d.size() < 12 || d.compare(0, 4, "RIFF") != 0 || d.compare(8, 4, "WAVE") != 0)
        return fail(error, file.string() + ": not a WAV file"), std::nullopt;

    WavData wav;
    int format = 0, bits = 0;
    for (size_t at = 12; at + 8 <= d.size();) {
        const std::string id = d.substr(at, 4);
        size_t size = get_u32(d, at + 4);
        const size_t body = at + 8;
        // The format chunk has to come before the data: until it is read, format stays 0 and a
        // data chunk is rejected as unsupported.
        if (id == "fmt " && size >= 16 && body + size <= d.size()) {
            format = get_u16(d, body);
            wav.channels = get_u16(d, body + 2);
            wav.sample_rate = int(get_u32(d, body + 4));
            bits = get_u16(d, body + 14);
            // The sub-format occupies bytes 24 and 25 of the body, hence the minimum of 26.
            if (format == 0xFFFE && size >= 26) format = get_u16(d, body + 24);  // extensible: sub-format
        } else if (id == "data") {
            // A recorder killed before closing leaves the size unset: take what is there.
            if (size == 0 || body + size > d.size()) size = d.size() - body;
            if (format == 1 && bits == 16) {
                // A trailing half sample is ignored. Dividing by 32768 maps -32768 to exactly -1
                // and 16384 to 0.5.
                for (size_t i = 0; i + 2 <= size; i += 2)
                    wav.samples.push_back(int16_t(get_u16(d, body + i)) / 32768.0f);
            } else if (format == 3 && bits == 32) {
                for (size_t i = 0; i + 4 <= size; i += 4) {
                    const uint32_t u = get_u32(d, body + i);
                    float v;
                    std::memcpy(&v, &u, 4);
                    wav.samples.push_back(v);
                }
            } else {
                return fail(error, file.string() + ": unsupported sample format"), std::nullopt;
            }
            return wav;
        }
        // Chunks are padded to an even length and the size omits the pad byte: a 5-byte body at 20
        // puts the next chunk at 26.
        at = body + size + (size & 1);
    }
    return fail(error, file.string() + ": no sample data"), std::nullopt;
}

}  // namespace eng
