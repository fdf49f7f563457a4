# Tovan: the two entry points are `make run` and `make test`.
JOBS      ?= $(shell nproc)
RUN_DIR   := build/run
TEST_DIR  := build/test
FUZZ_DIR  := build/fuzz
CMAKE_GEN := -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
# The tests run cut off from the network, only loopback up (installing and building stay outside).
SEALED    := bash $(CURDIR)/scripts/sealed.sh
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_BASEDIR    := $(CURDIR)
# With -g the compiler writes the working directory into the object; ccache then keys on it and a
# second clone (or worktree) of the tree misses every entry. The directory is not worth a miss.
export CCACHE_NOHASHDIR  := 1

.PHONY: run test deps install

# Installs tovan, its .desktop file and icons under PREFIX (XDG: share/applications,
# share/icons/hicolor), by default for the current user.
PREFIX    ?= $(HOME)/.local

deps:
	@bash scripts/install-deps.sh

run: deps
	cmake -S . -B $(RUN_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(RUN_DIR) --target tovan -j $(JOBS)
	bash scripts/run-tovan.sh $(RUN_DIR)/Marbletab/tovan

test: deps
	cmake -S . -B $(TEST_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DTOVAN_SANITIZE=ON
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && $(SEALED) ctest --output-on-failure --timeout 900 -LE soak -j $(JOBS)
	@if [ -f fuzz/CMakeLists.txt ]; then \
	  cmake -S . -B $(FUZZ_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DTOVAN_FUZZ=ON \
	        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ && \
	  cmake --build $(FUZZ_DIR) --target fuzzers -j $(JOBS) && \
	  cd $(FUZZ_DIR) && $(SEALED) ctest --output-on-failure -L fuzz -j $(JOBS); \
	fi

install: deps
	cmake -S . -B $(RUN_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(RUN_DIR) --target tovan app_icons -j $(JOBS)
	cmake --install $(RUN_DIR) --prefix $(PREFIX)
