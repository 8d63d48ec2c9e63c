/*
 * Turns a video recipe into an MP4 file, one frame at a time. save_video sets up the muxer and
 * encoder, then for each index has splash_frame draw a canvas, converts it to planar YUV and hands
 * it to drain, which moves finished packets into the file. splash_frame derives all motion from
 * index / fps, so no frame depends on an earlier one; its sprites and background are drawn once
 * and kept. The encoder must be open before the header is written, and a null frame and the
 * trailer must follow the last picture.
 */
#include "video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "shading.h"
#include "sprites.h"

namespace sc::art {

// 75 frames at 30 per second last 2.5 s. Width and height are even because the chroma planes hold
// one value per 2x2 pixels.
std::vector<VideoRecipe> video_recipes() { return {{"splash.mp4", {}, 360, 640, 30, 75}}; }

namespace {

float smooth(float t) {
  // Clamping first lets callers pass times before or after the motion: they get 0 or 1.
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

const Canvas& sprite(std::string_view name) {
  // Names are stored as views, so they must outlive the cache; the callers here pass literals.
  // Adding an entry can move the stored canvases, so use a returned reference before asking for
  // another sprite.
  static std::vector<std::pair<std::string_view, Canvas>> cache;
  for (const auto& [n, c] : cache)
    if (n == name) return c;
  for (const SpriteRecipe& r : sprite_recipes())
    if (r.name == name) return cache.emplace_back(name, r.draw()).second;
  static const Canvas empty(1, 1);
  return empty;
}

// Bilinear sample of a straight-alpha canvas, premultiplied.
Rgba sample(const Canvas& c, float x, float y) {
  // Pixel centres lie at half coordinates: x = 10.5 becomes 10 with fraction 0 and reads pixel 10
  // alone. Neighbours outside the canvas are skipped and count as transparent, which fades the
  // sprite's border.
  x -= 0.5f;
  y -= 0.5f;
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  Rgba out;
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i) {
      const int px = x0 + i, py = y0 + j;
      if (px < 0 || py < 0 || px >= c.width() || py >= c.height()) continue;
      const float w = (i ? fx : 1 - fx) * (j ? fy : 1 - fy);
      const Rgba& p = c.at(px, py);
      out.r += p.r * p.a * w;
      out.g += p.g * p.a * w;
      out.b += p.b * p.a * w;
      out.a += p.a * w;
    }
  return out;
}

// Composites `src` scaled to `width` pixels wide, centred on `centre`, with `alpha`.
void blit(Canvas& dst, const Canvas& src, V2 centre, float width, float alpha) {
  // Target pixels per source pixel; dividing by it below maps a target point back into the sprite.
  const float scale = width / static_cast<float>(src.width());
  const float w = width, h = static_cast<float>(src.height()) * scale;
  const float left = centre.x - w / 2, top = centre.y - h / 2;
  const int x0 = static_cast<int>(std::floor(left)) - 1, y0 = static_cast<int>(std::floor(top)) - 1;
  const int x1 = static_cast<int>(std::ceil(left + w)) + 1, y1 = static_cast<int>(std::ceil(top + h)) + 1;
  // The box is a pixel larger than the sprite on each side, so its own smooth edge does not trim
  // the picture. Dividing by s.a turns the premultiplied sample back into straight alpha, and the
  // test before it avoids a division by zero.
  dst.shade_region(
      x0, y0, x1, y1,
      [=](V2 p) {
        return sd_round_box(p, centre, {w / 2 + 1, h / 2 + 1}, 0);
      },
      [&](V2 p) {
        const Rgba s = sample(src, (p.x - left) / scale, (p.y - top) / scale);
        if (s.a <= 0) return Rgba{};
        return Rgba{s.r / s.a, s.g / s.a, s.b / s.a, s.a * alpha};
      });
}

Canvas field_background(int w, int h) {
  Canvas c(w, h);
  const float W = static_cast<float>(w), H = static_cast<float>(h);
  c.paint(vertical(hex(0x1C2340), 0, H, 1.15f, 0.7f));
  // Faint blocks of the field, a row in five lanes and a few strays.
  const float u = W / 5;
  const Rgba tones[] = {hex(0xFF5E57), hex(0x4DB8F7), hex(0xFFC531), hex(0x4CD964), hex(0xA05CE0)};
  for (int lane = 0; lane < 5; ++lane)
    draw_block(c, {u * (static_cast<float>(lane) + 0.5f), H * 0.09f}, u * 0.86f, u * 0.16f,
               with_alpha(tones[lane], 0.22f), 0.85f, 0.65f);
  draw_block(c, {u * 0.8f, H * 0.66f}, u * 0.86f, u * 0.16f, with_alpha(tones[2], 0.16f), 0.85f, 0.65f);
  draw_block(c, {u * 4.2f, H * 0.58f}, u * 0.86f, u * 0.16f, with_alpha(tones[0], 0.16f), 0.85f, 0.65f);
  return c;
}

}  // namespace

Canvas splash_frame(const VideoRecipe& recipe, int index) {
  // Drawn on the first call at that recipe's size and copied for each frame.
  static const Canvas background = field_background(recipe.width, recipe.height);
  Canvas c = background;
  const float W = static_cast<float>(recipe.width), H = static_cast<float>(recipe.height);
  const float t = static_cast<float>(index) / static_cast<float>(recipe.fps);

  // The snake climbs in from below and settles under the logo, wiggling as it goes.
  const float headY = H + 0.1f * H - smooth(t / 1.6f) * 0.5f * H;
  const float d = W * 0.085f;
  const auto xAt = [&](float y) { return W / 2 + W * 0.13f * std::sin(y / H * 9.0f + t * 3.0f); };
  // Counts down from the tail so that nearer segments overlap farther ones and the head lands on
  // top.
  for (int i = 7; i >= 0; --i) {
    const float y = headY + static_cast<float>(i) * d * 0.82f;
    if (y - d > H) continue;
    blit(c, sprite(i == 0 ? "head_0" : "body_0"), {xAt(y), y}, d * (i == 0 ? 1.15f : 1.0f), 1.0f);
  }

  // The logo drops in and grows to its size.
  const float logo = smooth((t - 0.8f) / 0.6f);
  // Starts after 0.8 s and is complete at 1.4 s, while the width grows from 0.7 to 0.88 of the
  // frame.
  if (logo > 0) blit(c, sprite("logo"), {W / 2, H * 0.34f - (1 - logo) * H * 0.05f}, W * (0.7f + 0.18f * logo), logo);

  // The last moments fade to black, where the game's menu comes in.
  const float fade = smooth((t - 2.1f) / 0.4f);
  if (fade > 0) c.paint([=](V2) { return grey(0, fade); });
  return c;
}

namespace {

struct CodecFreer {
  // FFmpeg's free functions take the pointer's address and null it; here that only clears the
  // local copy.
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct OutputCloser {
  void operator()(AVFormatContext* f) const {
    // The file handle hangs off the context, so it has to be closed before the context is freed.
    if (f->pb) avio_closep(&f->pb);
    avformat_free_context(f);
  }
};
struct FrameFreer {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFreer {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};

// BT.601 limited range in integer arithmetic, so the planes do not depend on the CPU.
void to_yuv420(const std::vector<std::uint8_t>& rgba, int w, int h, AVFrame& f) {
  const auto px = [&](int x, int y, int k) {
    return static_cast<int>(rgba[(static_cast<std::size_t>(y) * w + x) * 4 + k]);
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // White gives (220 * 255 + 128) >> 8 = 219, plus 16 is 235, the top of the luma range; black
      // gives 16.
      const int r = px(x, y, 0), g = px(x, y, 1), b = px(x, y, 2);
      f.data[0][y * f.linesize[0] + x] = static_cast<std::uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
    }
  for (int y = 0; y < h / 2; ++y)
    for (int x = 0; x < w / 2; ++x) {
      int r = 0, g = 0, b = 0;
      for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
          r += px(2 * x + i, 2 * y + j, 0);
          g += px(2 * x + i, 2 * y + j, 1);
          b += px(2 * x + i, 2 * y + j, 2);
        }
      // Adding 2 rounds the average of four pixels to nearest.
      r = (r + 2) / 4;
      g = (g + 2) / 4;
      b = (b + 2) / 4;
      f.data[1][y * f.linesize[1] + x] = static_cast<std::uint8_t>(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
      f.data[2][y * f.linesize[2] + x] = static_cast<std::uint8_t>(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
    }
}

bool fail(const std::filesystem::path& path, const std::string& what) {
  std::fprintf(stderr, "make_assets: cannot write %s: %s\n", path.string().c_str(), what.c_str());
  return false;
}

// Sends a frame (null: the end) and writes every packet the encoder gives back.
bool drain(AVCodecContext& codec, AVFormatContext& out, AVStream& stream, AVFrame* frame, AVPacket& packet) {
  if (avcodec_send_frame(&codec, frame) < 0) return false;
  while (true) {
    const int r = avcodec_receive_packet(&codec, &packet);
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
    if (r < 0) return false;
    // Frame numbers count in 1/fps units, but writing the header may have changed the stream's
    // time base. At 1/15360, frame 3 of a 30 fps video becomes 1536.
    av_packet_rescale_ts(&packet, codec.time_base, stream.time_base);
    packet.stream_index = stream.index;
    if (av_interleaved_write_frame(&out, &packet) < 0) return false;
  }
}

}  // namespace

bool save_video(const VideoRecipe& recipe, const std::filesystem::path& path) {
  av_log_set_level(AV_LOG_ERROR);  // the muxer's progress notes are not the tool's output
  const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (!encoder) return fail(path, "this FFmpeg has no MPEG-4 part 2 encoder");
  AVFormatContext* rawOut = nullptr;
  if (avformat_alloc_output_context2(&rawOut, nullptr, "mp4", path.string().c_str()) < 0 || !rawOut)
    return fail(path, "no MP4 muxer");
  std::unique_ptr<AVFormatContext, OutputCloser> out(rawOut);
  out->flags |= AVFMT_FLAG_BITEXACT;  // no library version or time in the file

  std::unique_ptr<AVCodecContext, CodecFreer> codec(avcodec_alloc_context3(encoder));
  if (!codec) return fail(path, "out of memory");
  codec->width = recipe.width;
  codec->height = recipe.height;
  codec->pix_fmt = AV_PIX_FMT_YUV420P;
  codec->time_base = {1, recipe.fps};
  codec->framerate = {recipe.fps, 1};
  // At least one key frame per second, so seeking has somewhere to land.
  codec->gop_size = recipe.fps;
  codec->max_b_frames = 0;
  codec->thread_count = 1;
  codec->flags |= AV_CODEC_FLAG_QSCALE | AV_CODEC_FLAG_BITEXACT;
  // With the QSCALE flag this fixes the quantiser at 4, expressed in FFmpeg's lambda units.
  codec->global_quality = FF_QP2LAMBDA * 4;
  // Must be set before the encoder opens, because that is when it decides where its headers go.
  if (out->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(codec.get(), encoder, nullptr) < 0) return fail(path, "cannot open the encoder");

  AVStream* stream = avformat_new_stream(out.get(), nullptr);
  if (!stream) return fail(path, "out of memory");
  stream->time_base = codec->time_base;
  if (avcodec_parameters_from_context(stream->codecpar, codec.get()) < 0) return fail(path, "bad parameters");
  // Opened after the encoder is ready, so a setup error up to here leaves an existing file
  // untouched.
  if (avio_open(&out->pb, path.string().c_str(), AVIO_FLAG_WRITE) < 0) return fail(path, "cannot open the file");
  // The index goes first, so a player can start (and a file cut short still plays its start).
  AVDictionary* options = nullptr;
  av_dict_set(&options, "movflags", "+faststart", 0);
  const int header = avformat_write_header(out.get(), &options);
  av_dict_free(&options);
  if (header < 0) return fail(path, "cannot write the header");

  std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
  std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
  if (!frame || !packet) return fail(path, "out of memory");
  frame->format = codec->pix_fmt;
  frame->width = recipe.width;
  frame->height = recipe.height;
  if (av_frame_get_buffer(frame.get(), 0) < 0) return fail(path, "out of memory");
  for (int i = 0; i < recipe.frames; ++i) {
    // The encoder may still hold the last picture's buffer; this gives the frame a fresh one in
    // that case.
    if (av_frame_make_writable(frame.get()) < 0) return fail(path, "out of memory");
    // Opaque: the frame is drawn over a solid background, so no bleed applies.
    to_yuv420(to_rgba8(splash_frame(recipe, i)), recipe.width, recipe.height, *frame);
    frame->pts = i;
    if (!drain(*codec, *out, *stream, frame.get(), *packet))
      return fail(path, "cannot encode frame " + std::to_string(i));
  }
  // The null frame makes the encoder release what it still holds; the trailer must come after
  // those packets.
  if (!drain(*codec, *out, *stream, nullptr, *packet)) return fail(path, "cannot finish the encoding");
  if (av_write_trailer(out.get()) < 0) return fail(path, "cannot finish the file");
  return true;
}

}  // namespace sc::art
