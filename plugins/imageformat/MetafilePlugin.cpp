/*
 * Tells Qt whether a format can be read, by its name or, without one, by the device's next bytes,
 * and makes the MetafileHandler that reads it.
 */
#include "MetafilePlugin.h"

#include "MetafileHandler.h"

namespace kestrel::imageformat {

QImageIOPlugin::Capabilities MetafilePlugin::capabilities(QIODevice* device, const QByteArray& format) const
{
    if (MetafileHandler::isFormatName(format))
        return CanRead;
    // A name that isn't in the table is refused without a look at the device.
    if (!format.isEmpty() || !device || !device->isReadable())
        return {};
    return MetafileHandler::formatOf(device).isEmpty() ? Capabilities() : CanRead;
}

QImageIOHandler* MetafilePlugin::create(QIODevice* device, const QByteArray& format) const
{
    auto* handler = new MetafileHandler;
    handler->setDevice(device);
    handler->setFormat(format);
    return handler;
}

} // namespace kestrel::imageformat
