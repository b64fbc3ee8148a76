#pragma once

// Ogg Vorbis files for the audio tests, encoded with libvorbisenc from
// sample values the test chooses (tones, silence), so that every fixture
// says in its test what it holds.
#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <string>
#include <vector>

namespace ogg_fixture {

// Interleaved frames (full scale 1) of `channels` at `rate`, encoded at high quality.
inline std::string encode(const std::vector<float>& frames, int channels, int rate) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, 0.9f) != 0) return {};
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1);
    std::string out;
    ogg_page og;
    auto flushPages = [&](bool all) {
        while (all ? ogg_stream_flush(&os, &og) : ogg_stream_pageout(&os, &og)) {
            out.append(reinterpret_cast<const char*>(og.header), size_t(og.header_len));
            out.append(reinterpret_cast<const char*>(og.body), size_t(og.body_len));
        }
    };
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    flushPages(true);
    const long total = long(frames.size()) / channels;
    for (long at = 0; at <= total;) {
        const long n = std::min<long>(1024, total - at);
        if (n > 0) {
            float** buf = vorbis_analysis_buffer(&vd, int(n));
            for (long i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c) buf[c][i] = frames[size_t((at + i) * channels + c)];
        }
        vorbis_analysis_wrote(&vd, int(n));  // 0 marks the end
        at += n > 0 ? n : 1;
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                flushPages(false);
            }
        }
    }
    flushPages(true);
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

// A sine of `hz` at `amplitude`, `seconds` long; on two channels the right
// one is at `rightHz`.
inline std::vector<float> tone(double hz, double amplitude, double seconds, int rate, int channels = 1,
                               double rightHz = 0) {
    const long n = long(std::lround(seconds * rate));
    std::vector<float> v(size_t(n * channels));
    for (long i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c) {
            const double f = c == 1 && rightHz > 0 ? rightHz : hz;
            v[size_t(i * channels + c)] = float(amplitude * std::sin(2 * M_PI * f * double(i) / rate));
        }
    return v;
}

}  // namespace ogg_fixture
