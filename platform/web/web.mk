# The web page build (scripts/build-web.sh runs it):  the whole game, the
# web backend and the printer-file decoder compiled with Emscripten into
# tervalor-web.js + tervalor-web.wasm, beside the page (index.html, page.js,
# page.css, export.js), its offline copy (sw.js), its manifest and icons
# (drawn by the game's icon code, packaging/make_icons.cpp) and the delivered
# data files.  The style sheet, the scripts and the module go out under
# names that carry their content's hash (platform/web/name-files.sh).  OUT
# holds the page's files only, ready to copy to any static host under any
# sub-path; the objects, the module as linked and the icon tool go to OBJ.
#     make -f platform/web/web.mk OUT=build/web      (from the top of the clone)

OUT ?= build/web
OBJ ?= build/web-obj/$(notdir $(abspath $(OUT)))
EMXX ?= em++
HOSTCXX ?= c++

# The game's folders, as the native build takes them.  platform/png.cpp
# writes PNG files with libpng for the headless and window backends: the
# page makes its screenshots itself.
SUBSYSTEMS := platform shell ui game options storage config print help
SOURCES := $(filter-out platform/png.cpp,$(wildcard $(addsuffix /*.cpp,$(SUBSYSTEMS)) platform/fonts/*.cpp)) \
           $(wildcard platform/web/*.cpp) platform/printer/decode.cpp
OBJECTS := $(patsubst %.cpp,$(OBJ)/%.o,$(SOURCES))
DATA := $(filter-out %.src.txt,$(wildcard data/*))

# The version as the top CMakeLists.txt's project() line writes it.
VERSION := $(shell sed -n 's/^project.tervalor VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
# -mbulk-memory: copies and fills are the module's own instructions
# (memory.copy, memory.fill); Emscripten's memcpy would call out to
# JavaScript for every copy of 512 bytes or more (each row of the screen).
CXXFLAGS := -std=c++20 -O2 -mbulk-memory -Wall -Wextra -I. -MMD -MP -DTERVALOR_VERSION='"$(VERSION)"'
LDFLAGS := -O2 -sASYNCIFY -sENVIRONMENT=web -sASYNCIFY_STACK_SIZE=65536 \
           -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=16MB \
           -lidbfs.js -sFORCE_FILESYSTEM=1 \
           -sEXPORTED_FUNCTIONS=_main,_malloc,_free \
           -sEXPORTED_RUNTIME_METHODS=UTF8ToString,stringToUTF8,lengthBytesUTF8,HEAPU8 \
           --js-library platform/web/library.js --pre-js platform/web/files.js

# Named by their content (name-files.sh); index.html and sw.js name them.
NAMED := $(addprefix platform/web/,page.css layout.js touch.js page.js export.js)
MODULE := $(OBJ)/module/tervalor-web.js
ICONS := $(addprefix $(OUT)/icons/tervalor-,48.png 192.png 512.png)
DATA_OUT := $(patsubst data/%,$(OUT)/data/%,$(DATA))

all: tervalor-web
tervalor-web: $(OUT)/index.html $(OUT)/manifest.webmanifest $(ICONS) $(DATA_OUT)

# The icons: the game's icon code run on this machine.
$(OBJ)/tervalor-icons: packaging/make_icons.cpp platform/sdl/icon.cpp platform/sdl/icon.h platform/platform.h
	@mkdir -p $(dir $@)
	$(HOSTCXX) -std=c++20 -O2 -I. packaging/make_icons.cpp platform/sdl/icon.cpp -lpng -o $@

$(ICONS) &: $(OBJ)/tervalor-icons
	@mkdir -p $(OUT)/icons
	$(OBJ)/tervalor-icons --web $(OUT)/icons

# The flags are in this file: a change of them compiles everything again.
$(OBJ)/%.o: %.cpp platform/web/web.mk
	@mkdir -p $(dir $@)
	$(EMXX) $(CXXFLAGS) -c $< -o $@

# tervalor-web.wasm beside it.
$(MODULE): $(OBJECTS) platform/web/library.js platform/web/files.js platform/web/web.mk
	@mkdir -p $(dir $@)
	NODE_PATH=/usr/share/nodejs $(EMXX) $(LDFLAGS) $(OBJECTS) -o $@

$(OUT)/index.html $(OUT)/sw.js &: platform/web/index.html platform/web/sw.js $(NAMED) $(MODULE) platform/web/name-files.sh
	@mkdir -p $(OUT)
	sh platform/web/name-files.sh $(OUT) $(dir $(MODULE))

$(OUT)/%: platform/web/%
	@mkdir -p $(dir $@)
	cp $< $@

$(OUT)/data/%: data/%
	@mkdir -p $(dir $@)
	cp $< $@

.PHONY: all tervalor-web
-include $(OBJECTS:.o=.d)
