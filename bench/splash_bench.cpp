// The splash video's cost per picture.
//
//   BM_SplashDecode  decode + convert to RGBA + upload into the streaming texture of one
//                    picture of assets/video/splash.mp4 (looping at its end, the rewind
//                    untimed); the counter "frame_share" is the time as a share of a
//                    16.7 ms frame (1.0 = the whole frame). The texture belongs to the
//                    offscreen renderer, so the upload is the software renderer's copy.
#include <benchmark/benchmark.h>

#include <chrono>

#include "platform/backend/ffmpeg/ffmpeg_video_decoder.h"
#include "platform/backend/sdl/sdl_renderer.h"
#include "platform/io/assets.h"

namespace {

void BM_SplashDecode(benchmark::State& state) {
  sc::Assets assets(SNAKE_SOURCE_DIR "/assets");
  sc::SdlRenderer renderer(540, 960, assets);
  sc::FfmpegVideoDecoder decoder;
  if (!decoder.Open(assets.VideoPath("splash.mp4"))) {
    state.SkipWithError(decoder.error().c_str());
    return;
  }
  const int texture = renderer.RegisterTexture(decoder.width(), decoder.height());
  sc::VideoTexture picture;
  std::chrono::duration<double> spent{0};
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    sc::VideoDecoder::Step step = decoder.Decode(&picture);
    if (step == sc::VideoDecoder::Step::End) {
      state.PauseTiming();
      decoder.Rewind();
      state.ResumeTiming();
      start = std::chrono::steady_clock::now();
      step = decoder.Decode(&picture);
    }
    if (step != sc::VideoDecoder::Step::Picture ||
        !renderer.UpdateTexture(texture, picture.pixels.data(), picture.pitch())) {
      state.SkipWithError("cannot decode the splash");
      return;
    }
    spent += std::chrono::steady_clock::now() - start;
  }
  state.counters["frame_share"] = spent.count() / static_cast<double>(state.iterations()) * 60.0;
}
BENCHMARK(BM_SplashDecode)->Unit(benchmark::kMillisecond);

}  // namespace
