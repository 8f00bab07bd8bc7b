# SPDX-License-Identifier: GPL-3.0-or-later
# Shared settings of the build scripts (sourced, not run).

# Generator arguments for a build folder: Ninja for a new folder when it is installed (it schedules
# the many small test programs better than make); an existing folder keeps its generator.
generator_args() {
  if [ ! -f "$1/CMakeCache.txt" ] && command -v ninja >/dev/null; then echo "-G Ninja"; fi
}

# One clang configuration serves the ASan+UBSan test run and the libFuzzer targets, so CI builds
# the sources once for both. The build type is None; these flags are the whole optimisation (the
# fuzz targets and the libraries they exercise add -O1 and coverage, see fuzz/CMakeLists.txt).
SANITIZER_CMAKE_ARGS="-DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS=-O0 -DCMAKE_CXX_FLAGS_NONE=-gline-tables-only
 -DQUORVEL_SANITIZE=address,undefined -DQUORVEL_FUZZ=ON"
