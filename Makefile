# The two commands: `make run` and `make test`. Each installs what is missing
# first: `make run` only what the program needs, `make test` everything.
PRESET ?= release

.PHONY: run program test test-native test-fresh test-asan test-windows test-web windows windows-package web serve-web host-tools bench bench-windows bench-web build deps deps-run pictures release check-reproducible format check-format clean

run: program
	./build/$(PRESET)/morvane

# The program alone. A build folder that does not exist yet is configured
# without the tests, whose tools `make run` does not install; `make build`
# turns them on again.
program: deps-run
	test -f build/$(PRESET)/CMakeCache.txt || cmake --preset $(PRESET) -DMORVANE_BUILD_TESTS=OFF
	cmake --build --preset $(PRESET) --target morvane

# Every suite runs to its end, even after another has failed; the summary
# names each suite's result, and make test fails if any did.
SUITES = check-format test-native test-windows test-web test-asan
test: deps
	MAKE="$(MAKE)" ./tools/run_suites.sh $(SUITES)

test-native: build
	ctest --preset $(PRESET)

# The Windows program, cross-built with mingw-w64: build/windows/morvane.exe.
# Configured with the tests, also where make release made the folder without.
# Its build-time tools (font, pictures, icon) come from the native build.
# SIGN_PKCS12 and SIGN_PASSWORD_FILE (and SIGN_TIMESTAMP_URL, optional) sign
# the Windows packages; without them they are unsigned.
windows: deps host-tools
	cmake --preset windows -DMORVANE_BUILD_TESTS=ON \
		-DMORVANE_SIGN_PKCS12="$(if $(SIGN_PKCS12),$(abspath $(SIGN_PKCS12)))" \
		-DMORVANE_SIGN_PASSWORD_FILE="$(if $(SIGN_PASSWORD_FILE),$(abspath $(SIGN_PASSWORD_FILE)))" \
		-DMORVANE_SIGN_TIMESTAMP_URL="$(SIGN_TIMESTAMP_URL)"
	cmake --build --preset windows

host-tools:
	test -f build/release/CMakeCache.txt || cmake --preset release
	cmake --build --preset release --target font_baker embed_pictures pack_pictures icon_ico icon_png pack_art first_frame_png

# The board as a static web site in build/web/site/ (index.html at its root),
# compiled to WebAssembly with Debian's Emscripten. Its build-time tools come
# from the native build, as for Windows.
web: deps host-tools
	cmake --preset web -DMORVANE_BUILD_TESTS=ON
	cmake --build --preset web --target web_site

# Serves the site for a try in the browser; localhost counts as a secure
# origin, so the floating window and the offline cache work there.
serve-web: web
	@echo "The board is at http://localhost:8000/ (Ctrl+C stops the server)"
	python3 -m http.server 8000 --bind 127.0.0.1 --directory build/web/site

# Every unit, framework, board, advisor, picture and model test built with
# Emscripten and run under node, and the site (and its variant for the
# browser tests) in Chromium and in Firefox.
test-web: web
	cmake --build --preset web
	ctest --preset web --parallel 2

# Every test of the Windows build under wine, in a fresh prefix of its own.
# The end-to-end checks drive the Windows program with the native build's
# e2e_tests, so the native build comes first.
test-windows: build windows
	./tools/wine/ctest_under_wine.sh

# What Windows users download: build/windows/morvane-3.0.0-windows-x64.zip
# and build/windows/morvane-3.0.0-setup.exe, signed when given a certificate:
#   make windows-package SIGN_PKCS12=cert.p12 SIGN_PASSWORD_FILE=cert.password
windows-package: windows
	cmake --build --preset windows --target windows_package

# The C++ in the project's one style (.clang-format): check-format lists
# the files that differ and fails; format rewrites them.
check-format: deps
	./tools/format.sh check

format: deps
	./tools/format.sh fix

# Every download in one folder with a SHA256SUMS file (docs/VERIFYING.md):
# the .deb, morvane.exe, the Windows zip and installer, and the site as a
# zip, each the same bit for bit from every build of one commit. The Windows
# files are signed when given SIGN_PKCS12 and SIGN_PASSWORD_FILE, as above.
RELEASE_DIR ?= build/downloads
release: deps
	./tools/release/make_release.sh $(RELEASE_DIR)

# Builds the release twice from two clean copies of the last commit, in
# other folders, at other times, under another umask and locale, and fails
# on any file that differs, showing where with diffoscope.
check-reproducible: deps
	./tools/release/check_reproducible.sh

# Every unit and model test again under AddressSanitizer and UBSan. The
# real-window runs (e2e, valgrind, the package's window check) stay with the
# plain build: they exercise Xlib, whose own allocations the sanitizer reports.
# The fuzz targets carry their own sanitizers and run in the native suite.
test-asan: deps
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan --parallel 2 --label-exclude 'e2e|valgrind|package|fuzz'

# The micro-benchmarks, then the side-by-side start-up comparison under Xvfb.
bench: build
	./build/$(PRESET)/bench/board_bench
	./bench/compare_startup.sh build/$(PRESET)

# The Windows program against a bare Win32 window under wine, with the native
# build's first-frame probe; and what a finer timer resolution would change.
bench-windows: build windows
	./bench/compare_windows.sh build/windows build/$(PRESET)

# The site against a bare page (bench/web/) in the same browser, Chromium
# and Firefox each, with real windows on a private Xvfb with openbox; RUNS
# alternating runs of each page in each browser.
RUNS ?= 7
bench-web: web
	PYTHONDONTWRITEBYTECODE=1 ./tests/e2e/with_display.sh /usr/bin/python3 bench/web/compare_web.py build/web/site $(RUNS)

# The README followed on a fresh Debian in a root of its own (debootstrap):
# the first step, make run, make test. DEBIAN=bookworm (12) or trixie (13).
# Needs root.
DEBIAN ?= bookworm
test-fresh:
	./tools/install-deps.sh fresh
	./tools/fresh/test_fresh.sh $(DEBIAN)

build: deps
	cmake --preset $(PRESET) -DMORVANE_BUILD_TESTS=ON
	cmake --build --preset $(PRESET)

deps:
	./tools/install-deps.sh test

deps-run:
	./tools/install-deps.sh run

# Draws assets/*.bmp and the twice-the-density set assets/2x/*.bmp anew, and renders the screenshots and the animated spin
# in docs/ from them.
pictures: deps
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET) --target picture_gen
	./build/$(PRESET)/tools/picture_gen/picture_gen assets
	./build/$(PRESET)/tools/picture_gen/picture_gen --density 2 assets/2x
	./build/$(PRESET)/tools/picture_gen/picture_gen --libraries > assets/made_with.txt
	cmake --build --preset $(PRESET) --target board_screenshots
	./build/$(PRESET)/board_screenshots docs

clean:
	rm -rf build
