# The two commands: `make run` and `make test`. Each installs what is missing first.
PRESET ?= release

.PHONY: run test build deps pictures clean

run: build
	./build/$(PRESET)/morvane

test: build
	ctest --preset $(PRESET)

build: deps
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET)

deps:
	./tools/install-deps.sh

# Draws assets/*.bmp anew and renders the screenshots in docs/ from them.
pictures: deps
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET) --target picture_gen
	./build/$(PRESET)/tools/picture_gen/picture_gen assets
	cmake --build --preset $(PRESET) --target board_screenshots
	./build/$(PRESET)/board_screenshots docs

clean:
	rm -rf build
