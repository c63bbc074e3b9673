# The web page build (scripts/build-web.sh runs it):  the whole game, the
# web backend and the printer-file decoder compiled with Emscripten into
# tervalor-web.js + tervalor-web.wasm, beside the page (index.html, page.js,
# page.css) and the delivered data files.
#     make -f platform/web/web.mk OUT=build/web      (from the top of the clone)

OUT ?= build/web
EMXX ?= em++

# The game's folders, as the native build takes them.  platform/png.cpp
# writes PNG files with libpng for the headless and window backends: the
# page makes its screenshots itself.
SUBSYSTEMS := platform shell ui game options storage config print help
SOURCES := $(filter-out platform/png.cpp,$(wildcard $(addsuffix /*.cpp,$(SUBSYSTEMS)) platform/fonts/*.cpp)) \
           $(wildcard platform/web/*.cpp) platform/printer/decode.cpp
OBJECTS := $(patsubst %.cpp,$(OUT)/obj/%.o,$(SOURCES))
DATA := $(filter-out %.src.txt,$(wildcard data/*))

# The version as the top CMakeLists.txt's project() line writes it.
VERSION := $(shell sed -n 's/^project.tervalor VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
CXXFLAGS := -std=c++20 -O2 -Wall -Wextra -I. -MMD -MP -DTERVALOR_VERSION='"$(VERSION)"'
LDFLAGS := -O2 -sASYNCIFY -sENVIRONMENT=web -sASYNCIFY_STACK_SIZE=65536 \
           -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=16MB \
           -lidbfs.js -sFORCE_FILESYSTEM=1 \
           -sEXPORTED_FUNCTIONS=_main,_malloc,_free \
           -sEXPORTED_RUNTIME_METHODS=UTF8ToString,stringToUTF8,lengthBytesUTF8,HEAPU8 \
           --js-library platform/web/library.js --pre-js platform/web/files.js

PAGE := $(OUT)/index.html $(OUT)/page.js $(OUT)/page.css $(OUT)/layout.js $(OUT)/touch.js
DATA_OUT := $(patsubst data/%,$(OUT)/data/%,$(DATA))

all: tervalor-web
tervalor-web: $(OUT)/tervalor-web.js $(PAGE) $(DATA_OUT)

$(OUT)/obj/%.o: %.cpp
	@mkdir -p $(dir $@)
	$(EMXX) $(CXXFLAGS) -c $< -o $@

$(OUT)/tervalor-web.js: $(OBJECTS) platform/web/library.js platform/web/files.js platform/web/web.mk
	NODE_PATH=/usr/share/nodejs $(EMXX) $(LDFLAGS) $(OBJECTS) -o $@

$(OUT)/%: platform/web/%
	@mkdir -p $(dir $@)
	cp $< $@

$(OUT)/data/%: data/%
	@mkdir -p $(dir $@)
	cp $< $@

.PHONY: all tervalor-web
-include $(OBJECTS:.o=.d)
