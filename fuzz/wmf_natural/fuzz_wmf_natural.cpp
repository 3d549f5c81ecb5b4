// Decodes arbitrary bytes as a metafile and plays whatever decodes at its natural size onto a
// small canvas clipped to it: a replay that costs minutes at full size is a finding, however
// small the file.
#include "PlayMetafile.h"
#include "picture/wmf/WmfDecoder.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    return kestrel::picture::fuzz::startGuiApplication(argc, argv);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return kestrel::picture::fuzz::runInput(kestrel::picture::fuzz::decodeAndPlayAtNaturalSize<kestrel::picture::decodeWmf>, data, size);
}
