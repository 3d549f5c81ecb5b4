// Decodes arbitrary bytes as a metafile and plays whatever decodes onto a small image: both the
// parser and the playback must survive anything.
#include "PlayMetafile.h"
#include "picture/wmf/WmfDecoder.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    return kestrel::picture::fuzz::startGuiApplication(argc, argv);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return kestrel::picture::fuzz::runInput(kestrel::picture::fuzz::decodeAndPlay<kestrel::picture::decodeWmf>, data, size);
}
