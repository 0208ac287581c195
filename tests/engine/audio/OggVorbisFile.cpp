/*
 * Encodes a quiet sine tone with libvorbis and writes it as an Ogg file. Samples go in by chunks,
 * the analysis turns them into blocks, the blocks become packets, and the packets are gathered
 * into pages that go to disk. The three header packets must come first, and the stream has to be
 * ended before the last pages are flushed.
 */
#include "tests/engine/audio/OggVorbisFile.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include <vorbis/vorbisenc.h>

namespace vs::test {

namespace {

// Header and body lie in separate buffers, and a page is the one directly followed by the other.
void writePage(std::ofstream& out, const ogg_page& page) {
    out.write(reinterpret_cast<const char*>(page.header), page.header_len);
    out.write(reinterpret_cast<const char*>(page.body), page.body_len);
}

// Encodes every block the analysis has ready and writes the pages that fill up.
void drain(vorbis_dsp_state& dsp, vorbis_block& block, ogg_stream_state& stream, std::ofstream& out) {
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
        // The packet argument is null because the bitrate manager hands the packets out below; a
        // block may yield none yet.
        vorbis_analysis(&block, nullptr);
        vorbis_bitrate_addblock(&block);
        ogg_packet packet;
        while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
            ogg_stream_packetin(&stream, &packet);
            ogg_page page;
            while (ogg_stream_pageout(&stream, &page)) writePage(out, page);
        }
    }
}

}  // namespace

bool writeOggVorbis(const std::filesystem::path& file, int rate, int channels, long frames) {
    vorbis_info info;
    vorbis_info_init(&info);
    // On a refusal, such as an unsupported rate, just the info has been set up, so it alone is
    // cleared.
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.1f) != 0) {
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x5EED);

    std::ofstream out(file, std::ios::binary);
    // A decoder needs the identification, comment and codebook packets in this order before any
    // sound.
    ogg_packet id, comments, codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &id, &comments, &codebooks);
    ogg_stream_packetin(&stream, &id);
    ogg_stream_packetin(&stream, &comments);
    ogg_stream_packetin(&stream, &codebooks);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page)) writePage(out, page);  // the headers stand on pages of their own

    constexpr long kChunk = 1024;
    // The last chunk is shorter: 11025 frames make ten chunks of 1024 and one of 785.
    for (long done = 0; done < frames;) {
        const long n = std::min(kChunk, frames - done);
        float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
        // The phase counts from the start of the file, so the tone runs on smoothly from chunk to
        // chunk.
        for (int c = 0; c < channels; ++c)
            for (long i = 0; i < n; ++i) buffer[c][i] = 0.1f * static_cast<float>(std::sin(static_cast<double>(done + i) * 0.05));
        vorbis_analysis_wrote(&dsp, static_cast<int>(n));
        done += n;
        drain(dsp, block, stream, out);
    }
    vorbis_analysis_wrote(&dsp, 0);  // the end of the stream: its last page carries the sample count
    drain(dsp, block, stream, out);
    while (ogg_stream_flush(&stream, &page)) writePage(out, page);

    // Cleared in reverse order of setup, as the analysis state still points to the info.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    // Also false when the file could not be opened.
    return static_cast<bool>(out);
}

}  // namespace vs::test
