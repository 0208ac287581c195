/*
 * Encodes mono samples in chunks and writes them as an Ogg stream. Samples pass from the analysis
 * buffer to blocks, from blocks to packets and from packets to pages, and each stage is drained
 * before more samples go in. The three header packets must come first.
 */
#include "OggVorbis.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include <vorbis/vorbisenc.h>

namespace {

// libvorbis's state, released in the reverse order of its making.
struct Encoder {
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    ogg_stream_state stream;
    // Set once dsp, block and stream are initialised; until then the destructor clears only info
    // and comment.
    bool ready = false;
    Encoder() {
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    ~Encoder() {
        if (ready) {
            ogg_stream_clear(&stream);
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
        }
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
};

bool writePage(std::FILE* f, const ogg_page& page) {
    return std::fwrite(page.header, 1, page.header_len, f) == static_cast<size_t>(page.header_len) &&
           std::fwrite(page.body, 1, page.body_len, f) == static_cast<size_t>(page.body_len);
}

}  // namespace

bool writeOggVorbis(const std::string& path, const std::vector<float>& samples, int sampleRate, float quality) {
    Encoder e;
    // On settings the encoder refuses, this returns before ready is set and before the file is
    // opened, so an existing file is left alone.
    if (vorbis_encode_init_vbr(&e.info, 1, sampleRate, quality) != 0) return false;
    vorbis_comment_add_tag(&e.comment, "ENCODER", "vaultspire-sound");
    vorbis_analysis_init(&e.dsp, &e.info);
    vorbis_block_init(&e.dsp, &e.block);
    ogg_stream_init(&e.stream, 0x56535031);  // fixed, so the output is byte for byte the same
    e.ready = true;

    // Declared after the encoder, so it is closed first on every return.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!f) return false;
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&e.dsp, &e.comment, &header, &comments, &codebooks);
    ogg_stream_packetin(&e.stream, &header);
    ogg_stream_packetin(&e.stream, &comments);
    ogg_stream_packetin(&e.stream, &codebooks);
    ogg_page page;
    bool ok = true;
    while (ok && ogg_stream_flush(&e.stream, &page) != 0) ok = writePage(f.get(), page);  // audio starts on a page of its own

    constexpr size_t kChunk = 4096;
    // Runs one pass beyond the samples: 10000 of them go in as 4096, 4096, 1808 and then 0. Empty
    // input goes straight to the 0 pass, and a failed write stops the loop.
    for (size_t at = 0; ok; at += kChunk) {
        const size_t n = at < samples.size() ? std::min(kChunk, samples.size() - at) : 0;
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&e.dsp, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i) buffer[0][i] = std::clamp(samples[at + i], -1.0f, 1.0f);
        }
        vorbis_analysis_wrote(&e.dsp, static_cast<int>(n));  // 0 marks the end of the stream
        // One chunk may yield no block or several, so this runs until the encoder wants more
        // input.
        while (vorbis_analysis_blockout(&e.dsp, &e.block) == 1) {
            vorbis_analysis(&e.block, nullptr);
            vorbis_bitrate_addblock(&e.block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&e.dsp, &packet) == 1) {
                ogg_stream_packetin(&e.stream, &packet);
                while (ok && ogg_stream_pageout(&e.stream, &page) != 0) ok = writePage(f.get(), page);
            }
        }
        if (n == 0) break;
    }
    while (ok && ogg_stream_flush(&e.stream, &page) != 0) ok = writePage(f.get(), page);
    // Flushing here brings out errors on buffered data, since the result of the closing fclose is
    // dropped.
    return ok && std::fflush(f.get()) == 0;
}
