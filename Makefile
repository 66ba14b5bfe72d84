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

clean:
	rm -rf build
