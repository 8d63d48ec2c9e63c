# The web build's libraries, compiled for wasm from Debian's source packages by emscripten.
# Run by scripts/build-web-deps, which sets the emscripten environment and the variables
# below (in the environment, so the projects' own makefiles never see them). Each library is
# one target, so `make -jN` builds the independent ones at once, and every build below runs
# under the same job server (CMake's projects are generated as Makefiles for that reason, not
# Ninja). Configure scripts run under emconfigure, the makes they write run plain: they name
# emcc already, and emmake's Python would close the job server's pipes.
#
#   W_SRC     the unpacked Debian sources (scripts/fetch-sources --cache-only)
#   W_PREFIX  where everything is installed: include/, lib/*.a
#   W_WORK    build folders and one log per library
#   W_SDL2_CHECKS  "-C FILE" with SDL2's check answers, or empty

SHELL := /bin/bash
.SHELLFLAGS := -o pipefail -ec
.DELETE_ON_ERROR:

W_SRC ?= $(error W_SRC is not set)
W_PREFIX ?= $(error W_PREFIX is not set)
W_WORK ?= $(error W_WORK is not set)
STAMP = $(W_WORK)/done

# Every CMake project: static, release, found in and installed into the one prefix.
CMAKE_COMMON = -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
  -DCMAKE_INSTALL_PREFIX=$(W_PREFIX) -DCMAKE_PREFIX_PATH=$(W_PREFIX) -DCMAKE_FIND_ROOT_PATH=$(W_PREFIX) \
  -DCMAKE_INSTALL_LIBDIR=lib -Wno-dev

# $(call run,NAME,COMMANDS): runs COMMANDS with their output in NAME's log; on failure one line
# says which library failed and where its log is.
run = mkdir -p $(W_WORK)/$(1) $(STAMP) && echo "build-web-deps: building $(1)" >&2 && \
  { ( set -e; $(2) ) >$(W_WORK)/$(1).log 2>&1 || \
    { echo "build-web-deps: $(1) failed to build for wasm; see $(W_WORK)/$(1).log" | tee -a $(W_WORK)/failed >&2; \
      exit 1; }; } && \
  touch $(STAMP)/$(1)

all: $(STAMP)/sdl2 $(STAMP)/sdl2-image $(STAMP)/sdl2-ttf $(STAMP)/sdl2-mixer $(STAMP)/ffmpeg $(STAMP)/sqlite

# SDL2: its configure checks each link a wasm program, minutes in all; W_SDL2_CHECKS (-C of
# sdl2-checks.cmake, for the emscripten it was read off) answers them.
$(STAMP)/sdl2:
	+@$(call run,sdl2,cd $(W_WORK)/sdl2 && \
	  emcmake cmake $(W_SRC)/libsdl2-2.26.5+dfsg $(CMAKE_COMMON) $(W_SDL2_CHECKS) \
	    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF && \
	  $(MAKE) install)

# zlib's own CMake trips over the folders Debian strips (win32/): its configure script.
$(STAMP)/zlib:
	+@$(call run,zlib,rm -rf $(W_WORK)/zlib && cp -a $(W_SRC)/zlib-1.2.13.dfsg $(W_WORK)/zlib && cd $(W_WORK)/zlib && \
	  CFLAGS=-O2 emconfigure ./configure --static --prefix=$(W_PREFIX) && \
	  $(MAKE) libz.a && $(MAKE) install)

$(STAMP)/libpng: $(STAMP)/zlib
	+@$(call run,libpng,cd $(W_WORK)/libpng && \
	  emcmake cmake $(W_SRC)/libpng1.6-1.6.39 $(CMAKE_COMMON) -DZLIB_ROOT=$(W_PREFIX) \
	    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF && \
	  $(MAKE) install)

$(STAMP)/freetype: $(STAMP)/zlib
	+@$(call run,freetype,cd $(W_WORK)/freetype && \
	  emcmake cmake $(W_SRC)/freetype-2.12.1+dfsg $(CMAKE_COMMON) -DZLIB_ROOT=$(W_PREFIX) \
	    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_PNG=ON \
	    -DFT_REQUIRE_ZLIB=ON && \
	  $(MAKE) install)

# libogg's CMake fails its type-size checks under emscripten: its configure script, on a copy
# that keeps the timestamps (else make wants to rerun automake).
$(STAMP)/libogg:
	+@$(call run,libogg,rm -rf $(W_WORK)/libogg && cp -a $(W_SRC)/libogg-1.3.5 $(W_WORK)/libogg && cd $(W_WORK)/libogg && \
	  emconfigure ./configure --host=i686-pc-linux-gnu --disable-shared --enable-static --prefix=$(W_PREFIX) && \
	  $(MAKE) install)

# libvorbis: CMake (its configure adds x86-only flags).
$(STAMP)/libvorbis: $(STAMP)/libogg
	+@$(call run,libvorbis,cd $(W_WORK)/libvorbis && \
	  emcmake cmake $(W_SRC)/libvorbis-1.3.7 $(CMAKE_COMMON) \
	    -DOGG_INCLUDE_DIR=$(W_PREFIX)/include -DOGG_LIBRARY=$(W_PREFIX)/lib/libogg.a && \
	  $(MAKE) install)

# PNG through libpng, as the desktop's SDL2_image does; the formats the game never loads off.
$(STAMP)/sdl2-image: $(STAMP)/sdl2 $(STAMP)/libpng
	+@$(call run,sdl2-image,cd $(W_WORK)/sdl2-image && \
	  emcmake cmake $(W_SRC)/libsdl2-image-2.6.3+dfsg $(CMAKE_COMMON) -DSDL2_DIR=$(W_PREFIX)/lib/cmake/SDL2 \
	    -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
	    -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_PNG_SHARED=OFF -DSDL2IMAGE_PNG_SAVE=ON \
	    -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF \
	    -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF \
	    -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF && \
	  $(MAKE) install)

$(STAMP)/sdl2-ttf: $(STAMP)/sdl2 $(STAMP)/freetype
	+@$(call run,sdl2-ttf,cd $(W_WORK)/sdl2-ttf && \
	  emcmake cmake $(W_SRC)/libsdl2-ttf-2.20.1+dfsg $(CMAKE_COMMON) -DSDL2_DIR=$(W_PREFIX)/lib/cmake/SDL2 \
	    -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF && \
	  $(MAKE) install)

# Ogg Vorbis through libvorbisfile, linked in (not loaded at run time); WAVE stays; the other
# formats are off.
$(STAMP)/sdl2-mixer: $(STAMP)/sdl2 $(STAMP)/libvorbis
	+@$(call run,sdl2-mixer,cd $(W_WORK)/sdl2-mixer && \
	  emcmake cmake $(W_SRC)/libsdl2-mixer-2.6.2+dfsg $(CMAKE_COMMON) -DSDL2_DIR=$(W_PREFIX)/lib/cmake/SDL2 \
	    -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
	    -DSDL2MIXER_VORBIS=VORBISFILE -DSDL2MIXER_VORBIS_VORBISFILE_SHARED=OFF -DSDL2MIXER_WAVE=ON \
	    -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
	    -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_WAVPACK=OFF && \
	  $(MAKE) install)

# FFmpeg with what the splash video needs: the MP4 demuxer, the MPEG-4 part 2 decoder, swscale.
$(STAMP)/ffmpeg:
	+@$(call run,ffmpeg,cd $(W_WORK)/ffmpeg && \
	  emconfigure $(W_SRC)/ffmpeg-5.1.9/configure --prefix=$(W_PREFIX) --enable-cross-compile --target-os=none \
	    --arch=x86_32 --cc=emcc --cxx=em++ --ar=emar --ranlib=emranlib --nm=llvm-nm \
	    --disable-everything --disable-programs --disable-doc --disable-asm --disable-inline-asm \
	    --disable-x86asm --disable-pthreads --disable-network --disable-autodetect --disable-debug \
	    --enable-demuxer=mov --enable-decoder=mpeg4 --enable-parser=mpeg4video --enable-protocol=file \
	    --enable-swscale --enable-static --disable-shared && \
	  $(MAKE) && $(MAKE) install)

# SQLite: the Debian source is the full tree; its configure and tclsh make the amalgamation,
# compiled here without threads (the page has none) and without extension loading.
$(STAMP)/sqlite:
	+@$(call run,sqlite,cd $(W_WORK)/sqlite && \
	  $(W_SRC)/sqlite3-3.40.1/configure --disable-tcl --disable-readline && $(MAKE) sqlite3.c && \
	  emcc -O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
	    -c sqlite3.c -o sqlite3.o && \
	  emar rcs libsqlite3.a sqlite3.o && \
	  mkdir -p $(W_PREFIX)/include $(W_PREFIX)/lib && \
	  cp sqlite3.h sqlite3ext.h $(W_PREFIX)/include/ && cp libsqlite3.a $(W_PREFIX)/lib/)

.PHONY: all
