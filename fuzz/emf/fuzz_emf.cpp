// Decodes arbitrary bytes as an enhanced metafile and plays whatever decodes onto a small image:
// both the parser and the playback must survive anything.
#include "PlayMetafile.h"
#include "picture/emf/EmfDecoder.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    return kestrel::picture::fuzz::startGuiApplication(argc, argv);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return kestrel::picture::fuzz::runInput(kestrel::picture::fuzz::decodeAndPlay<kestrel::picture::decodeEmf>, data, size);
}
