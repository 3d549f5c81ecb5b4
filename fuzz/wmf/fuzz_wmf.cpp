// Decodes arbitrary bytes as a metafile and plays whatever decodes onto a small image: both the
// parser and the playback must survive anything.
#include "PlayMetafile.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0); // text needs fonts, fonts need a GUI application
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kestrel::picture::fuzz::decodeAndPlay(QByteArrayView(data, qsizetype(size)));
    // The font cache trims itself from a timer; without an event loop every font of every
    // input would stay.
    QCoreApplication::processEvents();
    return 0;
}
