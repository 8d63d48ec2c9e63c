#include "platform/backend/ffmpeg/ffmpeg_video_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string_view>

#include "platform/core/text_escape.h"

namespace sc {

namespace {

using Clock = std::chrono::steady_clock;

// RAII for every FFmpeg handle.
struct FormatCloser {
  void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecFreer {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFreer {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFreer {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScalerFreer {
  void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct DictFreer {
  void operator()(AVDictionary* d) const { av_dict_free(&d); }
};

std::string AvError(int code) {
  std::array<char, AV_ERROR_MAX_STRING_SIZE> text{};
  av_strerror(code, text.data(), text.size());
  return text.data();
}

// The containers and codecs a video may use, by file ending.
const AVInputFormat* ContainerFor(const std::filesystem::path& file) {
  std::string ext = file.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ext == ".mp4" || ext == ".m4v") return av_find_input_format("mp4");
  if (ext == ".webm" || ext == ".mkv") return av_find_input_format("matroska");
  return nullptr;
}
constexpr std::array kCodecs = {AV_CODEC_ID_MPEG4, AV_CODEC_ID_H264, AV_CODEC_ID_VP8, AV_CODEC_ID_VP9};
constexpr const char* kCodecNames = "mpeg4,h264,vp8,vp9,libvpx,libvpx-vp9";
constexpr int kMaxDamagedPackets = 256;
constexpr std::size_t kScalerSlack = 256;
constexpr std::uintmax_t kMaxFileBytes = 256u << 20;  // a stream this damaged is given up

}  // namespace

struct FfmpegVideoDecoder::Impl {
  std::unique_ptr<AVFormatContext, FormatCloser> format;
  std::unique_ptr<AVCodecContext, CodecFreer> codec;
  std::unique_ptr<AVFrame, FrameFreer> frame{av_frame_alloc()};
  std::unique_ptr<AVPacket, PacketFreer> packet{av_packet_alloc()};
  std::unique_ptr<SwsContext, ScalerFreer> scaler;
  int stream = -1;
  int width = 0, height = 0;
  double frameRate = 30;
  bool draining = false;  // the file has ended: the decoder hands out what it holds
  int damaged = 0;
  Clock::time_point deadline = Clock::time_point::max();
  std::string error;

  // FFmpeg asks this during blocking work: a step past its time is cut short.
  static int Interrupt(void* self) { return Clock::now() > static_cast<Impl*>(self)->deadline ? 1 : 0; }
  void StartStep() { deadline = Clock::now() + kStepTime; }
  bool Fail(std::string what) {
    error = std::move(what);
    return false;
  }
  bool Convert(VideoTexture& out);
};

FfmpegVideoDecoder::FfmpegVideoDecoder() : impl_(std::make_unique<Impl>()) {}
FfmpegVideoDecoder::~FfmpegVideoDecoder() = default;

bool FfmpegVideoDecoder::isOpen() const { return impl_->codec != nullptr; }
int FfmpegVideoDecoder::width() const { return impl_->width; }
int FfmpegVideoDecoder::height() const { return impl_->height; }
double FfmpegVideoDecoder::frameRate() const { return impl_->frameRate; }
const std::string& FfmpegVideoDecoder::error() const { return impl_->error; }

bool FfmpegVideoDecoder::Open(const std::filesystem::path& file) {
  // FFmpeg's own messages would spread one damaged file over many lines; what went wrong is
  // told once through error() instead.
  static const bool quiet = [] {
    av_log_set_level(AV_LOG_QUIET);
    return true;
  }();
  (void)quiet;
  Impl& d = *impl_;
  d.format.reset();
  d.codec.reset();
  d.error.clear();
  if (!d.frame || !d.packet) return d.Fail("out of memory");
  const AVInputFormat* container = ContainerFor(file);
  if (!container) return d.Fail("not an MP4 or WebM file");
  // Opening a FIFO or a device would block before FFmpeg could cut the step short.
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (ec || !std::filesystem::exists(status)) return d.Fail("no such file");
  if (!std::filesystem::is_regular_file(status)) return d.Fail("not a regular file");
  if (std::filesystem::file_size(file, ec) > kMaxFileBytes || ec) return d.Fail("larger than 256 MiB");

  AVFormatContext* raw = avformat_alloc_context();
  if (!raw) return d.Fail("out of memory");
  raw->interrupt_callback = {&Impl::Interrupt, &d};
  AVDictionary* rawOptions = nullptr;
  // Local files only: a crafted file cannot make the demuxer open other paths or URLs.
  av_dict_set(&rawOptions, "protocol_whitelist", "file", 0);
  av_dict_set(&rawOptions, "codec_whitelist", kCodecNames, 0);
  std::unique_ptr<AVDictionary, DictFreer> options(rawOptions);
  d.StartStep();
  // "file:" keeps a name with a colon from being read as another protocol.
  const std::string url = "file:" + std::filesystem::absolute(file).string();
  AVDictionary* opened = options.release();
  int r = avformat_open_input(&raw, url.c_str(), container, &opened);  // frees `raw` on failure
  options.reset(opened);
  if (r < 0) return d.Fail(AvError(r));
  d.format.reset(raw);
  r = avformat_find_stream_info(raw, nullptr);
  if (r < 0) return d.Fail("cannot read the streams: " + AvError(r));

  const AVCodec* decoder = nullptr;
  d.stream = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
  if (d.stream < 0 || !decoder) return d.Fail("no video stream it can decode");
  const AVStream* st = raw->streams[d.stream];
  if (std::find(kCodecs.begin(), kCodecs.end(), st->codecpar->codec_id) == kCodecs.end())
    return d.Fail(std::string("unsupported codec ") + avcodec_get_name(st->codecpar->codec_id));
  const int w = st->codecpar->width, h = st->codecpar->height;
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide)
    return d.Fail("picture size " + std::to_string(w) + "x" + std::to_string(h) + " out of range");

  std::unique_ptr<AVCodecContext, CodecFreer> codec(avcodec_alloc_context3(decoder));
  if (!codec) return d.Fail("out of memory");
  if ((r = avcodec_parameters_to_context(codec.get(), st->codecpar)) < 0) return d.Fail(AvError(r));
  codec->thread_count = 1;  // decoding stays on the frame thread, in step with the game clock
  if ((r = avcodec_open2(codec.get(), decoder, nullptr)) < 0) return d.Fail("cannot open the decoder: " + AvError(r));

  const AVRational rate = av_guess_frame_rate(raw, const_cast<AVStream*>(st), nullptr);
  d.frameRate = rate.num > 0 && rate.den > 0 ? std::clamp(av_q2d(rate), 1.0, 120.0) : 30.0;
  if (!std::isfinite(d.frameRate)) d.frameRate = 30;
  d.width = w;
  d.height = h;
  d.codec = std::move(codec);
  d.draining = false;
  d.damaged = 0;
  return true;
}

bool FfmpegVideoDecoder::Impl::Convert(VideoTexture& out) {
  const AVFrame& f = *frame;
  if (f.width <= 0 || f.height <= 0 || f.width > kMaxSide || f.height > kMaxSide || f.format < 0 ||
      f.format >= AV_PIX_FMT_NB)
    return Fail("damaged picture");
  scaler.reset(sws_getCachedContext(scaler.release(), f.width, f.height, static_cast<AVPixelFormat>(f.format), width,
                                    height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr));
  if (!scaler) return Fail("cannot convert the pictures");
  out.width = width;
  out.height = height;
  // swscale's vector code may write a little past a row's end: rows follow each other, and
  // the last one gets room of its own.
  out.pixels.resize(static_cast<std::size_t>(width) * height * 4 + kScalerSlack);
  std::uint8_t* planes[4] = {out.pixels.data(), nullptr, nullptr, nullptr};
  const int pitches[4] = {out.pitch(), 0, 0, 0};
  if (sws_scale(scaler.get(), f.data, f.linesize, 0, f.height, planes, pitches) != height)
    return Fail("cannot convert a picture");
  ++out.serial;
  return true;
}

VideoDecoder::Step FfmpegVideoDecoder::Decode(VideoTexture* out) {
  Impl& d = *impl_;
  if (!d.codec) return Step::Failed;
  d.StartStep();
  for (int packets = 0;;) {
    const int got = avcodec_receive_frame(d.codec.get(), d.frame.get());
    if (got == 0) {
      const bool ok = !out || d.Convert(*out);
      av_frame_unref(d.frame.get());
      return ok ? Step::Picture : Step::Failed;
    }
    if (got == AVERROR_EOF) return Step::End;
    if (got != AVERROR(EAGAIN)) {
      d.error = "cannot decode: " + AvError(got);
      return Step::Failed;
    }
    if (d.draining) return Step::End;  // nothing more will come
    if (packets >= kMaxPacketsPerStep || Clock::now() > d.deadline) return Step::Busy;
    ++packets;
    const int read = av_read_frame(d.format.get(), d.packet.get());
    if (read < 0) {
      if (read == AVERROR_EXIT) return Step::Busy;  // cut short by the step's time
      // The end of the file, or a file cut short or damaged: show what was decoded.
      d.draining = true;
      avcodec_send_packet(d.codec.get(), nullptr);
      continue;
    }
    if (d.packet->stream_index == d.stream) {
      const int sent = avcodec_send_packet(d.codec.get(), d.packet.get());
      if (sent < 0 && sent != AVERROR(EAGAIN) && ++d.damaged > kMaxDamagedPackets) {
        av_packet_unref(d.packet.get());
        d.error = "too many damaged packets";
        return Step::Failed;
      }
    }
    av_packet_unref(d.packet.get());
  }
}

bool FfmpegVideoDecoder::Rewind() {
  Impl& d = *impl_;
  if (!d.codec) return false;
  d.StartStep();
  const int r = av_seek_frame(d.format.get(), d.stream, 0, AVSEEK_FLAG_BACKWARD);
  if (r < 0) return d.Fail("cannot go back to the start: " + AvError(r));
  avcodec_flush_buffers(d.codec.get());
  d.draining = false;
  return true;
}

}  // namespace sc
