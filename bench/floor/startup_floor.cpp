// The floor of the game's start-up: a process that loads the libraries the game links and
// does nothing else. One call into each makes sure the linker keeps every one of them, so
// the dynamic loader maps and relocates the same set the game's process does.
//
// With --window it also opens a 540x960 window with SDL's renderer and presents one cleared
// frame: the floor of a window start, whose graphics driver is only loaded with a renderer.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_mixer.h>
#include <SDL2/SDL_ttf.h>
#include <box2d/box2d.h>
#include <sqlite3.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libswscale/swscale.h>
}

#include <cstdio>
#include <cstring>

namespace {

// One line on stdout: the start-up is over (the benchmark times a run up to it).
void Ready(unsigned sum) {
  std::printf("ready %u\n", sum);
  std::fflush(stdout);
}

// 0 when the window was opened and one frame shown.
int ShowOneFrame(unsigned sum) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  int result = 1;
  if (SDL_Window* window = SDL_CreateWindow("snake-climb-startup-floor", SDL_WINDOWPOS_UNDEFINED,
                                            SDL_WINDOWPOS_UNDEFINED, 540, 960, SDL_WINDOW_ALLOW_HIGHDPI)) {
    if (SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED)) {
      SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
      SDL_RenderClear(renderer);
      SDL_RenderPresent(renderer);
      Ready(sum);
      SDL_DestroyRenderer(renderer);
      result = 0;
    }
    SDL_DestroyWindow(window);
  }
  SDL_Quit();
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  SDL_version sdl;
  SDL_GetVersion(&sdl);
  unsigned sum = sdl.major + IMG_Linked_Version()->major + TTF_Linked_Version()->major + Mix_Linked_Version()->major;
  sum += avcodec_version() + avformat_version() + avutil_version() + swscale_version();
  sum += static_cast<unsigned>(sqlite3_libversion_number());
  sum += static_cast<unsigned>(b2_version.major);
  if (argc > 1 && std::strcmp(argv[1], "--window") == 0) return ShowOneFrame(sum);
  Ready(sum);
  return 0;
}
