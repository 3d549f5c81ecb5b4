#pragma once

#include <QImageIOPlugin>

namespace kestrel::imageformat {

// Lets any Qt program read metafiles and animated cursors through QImageReader. It answers only
// for those formats, by their signatures: bitmaps, icons and cursors stay with Qt's own readers.
class MetafilePlugin : public QImageIOPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "metafile.json")

public:
    Capabilities capabilities(QIODevice* device, const QByteArray& format) const override;
    QImageIOHandler* create(QIODevice* device, const QByteArray& format) const override;
};

} // namespace kestrel::imageformat
