// SPDX-License-Identifier: GPL-3.0-or-later
// zoom FILE: repaint and fill-in times of the zoomed waveform panel. The measuring code lives in
// the module quorvel-bench-zoom beside this program (it needs the widget libraries, which the
// other commands do without); this loads it and hands over the command line.

#include "BenchCommands.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

int CmdZoom(int argc, char **argv)
{
    char self[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    std::string path = length > 0 ? std::string(self, static_cast<size_t>(length)) : std::string();
    path = path.substr(0, path.find_last_of('/') + 1) + "quorvel-bench-zoom.so";
    void *module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::fprintf(stderr, "quorvel-bench: cannot load %s: %s\n", path.c_str(), dlerror());
        return 1;
    }
    using Entry = int (*)(int, char **);
    auto entry = reinterpret_cast<Entry>(dlsym(module, "QuorvelBenchZoom"));
    if (!entry) {
        std::fprintf(stderr, "quorvel-bench: %s has no zoom command\n", path.c_str());
        return 1;
    }
    return entry(argc, argv);
}
