#include "MetafilePlugin.h"

#include "MetafileHandler.h"

namespace kestrel::imageformat {

QImageIOPlugin::Capabilities MetafilePlugin::capabilities(QIODevice* device, const QByteArray& format) const
{
    if (format == "wmf")
        return CanRead;
    if (!format.isEmpty() || !device || !device->isReadable())
        return {};
    return MetafileHandler::canRead(device) ? CanRead : Capabilities();
}

QImageIOHandler* MetafilePlugin::create(QIODevice* device, const QByteArray& format) const
{
    auto* handler = new MetafileHandler;
    handler->setDevice(device);
    handler->setFormat(format);
    return handler;
}

} // namespace kestrel::imageformat
