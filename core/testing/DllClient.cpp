// A client that loads QuorvelDll at run time, as a plug-in host or a program of its own would:
// it is not linked with the library, finds the two exported functions by name and converts
// channel 0 of a song for a target voice (qvtest::ConvertAsClient).
//
//   quorvel_dll_client <library> <song> <rule script> <output>
//
// Exit status 0 when the converted bytes were written to <output>; otherwise the reason on
// standard error.
#include "ClientConversion.h"

#include <dlfcn.h>

#include <cstdio>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <library> <song> <rule script> <output>\n", argv[0]);
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "dlopen: %s\n", dlerror());
        return 1;
    }
    using Create = CQuorvelCoreIF* (*)(const QuorvelModule*);
    using Delete = void (*)(CQuorvelCoreIF*);
    const auto create = reinterpret_cast<Create>(dlsym(library, "CreateQuorvelCore"));
    const auto destroy = reinterpret_cast<Delete>(dlsym(library, "DeleteQuorvelCore"));
    if (!create || !destroy) {
        std::fprintf(stderr, "dlsym: the library lacks CreateQuorvelCore or DeleteQuorvelCore\n");
        return 1;
    }
    const qvtest::Bytes song = qvtest::ReadFileBytes(argv[2]);
    qvtest::ClientRequest request;
    request.lines = qvtest::ReadScriptLines(argv[3]);
    if (song.empty() || request.lines.empty()) {
        std::fprintf(stderr, "cannot read %s or %s\n", argv[2], argv[3]);
        return 2;
    }
    CQuorvelCoreIF* core = create(nullptr);
    if (!core) {
        std::fprintf(stderr, "CreateQuorvelCore gave no core\n");
        return 1;
    }
    const qvtest::Bytes converted = qvtest::ConvertAsClient(*core, song, request);
    destroy(core);
    if (converted.empty()) {
        std::fprintf(stderr, "ConvertSmf failed\n");
        return 1;
    }
    std::ofstream out(argv[4], std::ios::binary);
    out.write(reinterpret_cast<const char*>(converted.data()), static_cast<std::streamsize>(converted.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[4]);
        return 2;
    }
    return 0;
}
