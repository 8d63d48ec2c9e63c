/*
 * Encodes mono float samples into a complete Ogg Vorbis stream held in memory, then writes it to
 * disk in one go. Samples enter the analysis state, come out as blocks, become packets and are
 * gathered into pages whose bytes are appended to the result. One encoder serves one stream:
 * headers first, then audio, then a zero-length write that ends it. So Encode runs once per
 * object, and only after ok() has returned true.
 */
#include "ogg.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

namespace sc::art {
namespace {

// Any fixed value does; a random serial would make every run's bytes differ.
constexpr int kStreamSerial = 0x5C5C0001;
constexpr std::size_t kBlock = 1024;  // samples handed to the encoder at a time

// The encoder's state, released in reverse order of its set-up.
class VorbisEncoder {
 public:
  VorbisEncoder(float quality, std::string_view title) {
    vorbis_info_init(&info_);
    ok_ = vorbis_encode_init_vbr(&info_, 1, kRate, quality) == 0;
    vorbis_comment_init(&comment_);
    // Both info_ and comment_ are initialised by now, since the destructor clears them even when
    // set-up fails. The other three states are cleared only if started_ is set.
    if (!ok_) return;
    const std::string tag(title);
    vorbis_comment_add_tag(&comment_, "TITLE", tag.c_str());
    vorbis_analysis_init(&dsp_, &info_);
    vorbis_block_init(&dsp_, &block_);
    ogg_stream_init(&stream_, kStreamSerial);
    started_ = true;
  }
  ~VorbisEncoder() {
    if (started_) {
      ogg_stream_clear(&stream_);
      vorbis_block_clear(&block_);
      vorbis_dsp_clear(&dsp_);
    }
    vorbis_comment_clear(&comment_);
    vorbis_info_clear(&info_);
  }
  VorbisEncoder(const VorbisEncoder&) = delete;
  VorbisEncoder& operator=(const VorbisEncoder&) = delete;

  bool ok() const { return ok_; }

  std::string Encode(const Samples& samples) {
    std::string out;
    ogg_packet id, comments, codebooks;
    vorbis_analysis_headerout(&dsp_, &comment_, &id, &comments, &codebooks);
    ogg_stream_packetin(&stream_, &id);
    ogg_stream_packetin(&stream_, &comments);
    ogg_stream_packetin(&stream_, &codebooks);
    ogg_page page;
    while (ogg_stream_flush(&stream_, &page) != 0) Append(out, page);  // headers on pages of their own

    for (std::size_t at = 0; at < samples.size(); at += kBlock) {
      // The last block takes the remainder: 2500 samples go in as 1024, 1024 and 452. The count is
      // never 0 here, which matters because a zero-length write marks the end of the stream.
      const std::size_t count = std::min(kBlock, samples.size() - at);
      float** buffer = vorbis_analysis_buffer(&dsp_, static_cast<int>(count));
      for (std::size_t i = 0; i < count; ++i) buffer[0][i] = std::clamp(samples[at + i], -1.0f, 1.0f);
      vorbis_analysis_wrote(&dsp_, static_cast<int>(count));
      Drain(out);
    }
    vorbis_analysis_wrote(&dsp_, 0);  // the end of the stream
    Drain(out);
    while (ogg_stream_flush(&stream_, &page) != 0) Append(out, page);
    return out;
  }

 private:
  static void Append(std::string& out, const ogg_page& page) {
    out.append(reinterpret_cast<const char*>(page.header), static_cast<std::size_t>(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), static_cast<std::size_t>(page.body_len));
  }
  void Drain(std::string& out) {
    ogg_packet packet;
    ogg_page page;
    // Samples that do not yet fill a block stay in dsp_ until a later call, so this runs after
    // every write.
    while (vorbis_analysis_blockout(&dsp_, &block_) == 1) {
      // No packet is taken here because the bitrate manager hands packets out in the loop below.
      vorbis_analysis(&block_, nullptr);
      vorbis_bitrate_addblock(&block_);
      while (vorbis_bitrate_flushpacket(&dsp_, &packet) != 0) {
        // Pages come out only once they are full enough; the flush at the end of Encode collects
        // the remainder.
        ogg_stream_packetin(&stream_, &packet);
        while (ogg_stream_pageout(&stream_, &page) != 0) Append(out, page);
      }
    }
  }

  vorbis_info info_{};
  vorbis_comment comment_{};
  vorbis_dsp_state dsp_{};
  vorbis_block block_{};
  ogg_stream_state stream_{};
  bool ok_ = false;
  bool started_ = false;
};

}  // namespace

bool save_ogg(const Samples& samples, std::string_view title, float quality, const std::filesystem::path& path) {
  VorbisEncoder encoder(quality, title);
  if (!encoder.ok()) {
    std::fprintf(stderr, "make_assets: cannot set up the Vorbis encoder for %s\n", path.string().c_str());
    return false;
  }
  const std::string bytes = encoder.Encode(samples);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  file.close();
  // Tested after close() so that one check covers a failed open, a failed write and a failed final
  // flush.
  if (!file) {
    std::fprintf(stderr, "make_assets: cannot write %s\n", path.string().c_str());
    return false;
  }
  return true;
}

}  // namespace sc::art
