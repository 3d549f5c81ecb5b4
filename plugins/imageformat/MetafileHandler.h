#pragma once

#include "picture/Picture.h"

#include <QImageIOHandler>
#include <QSize>

#include <optional>

namespace kestrel::imageformat {

// Reads one metafile for QImageReader: its size is the natural size, and it is played at the
// scaled size when one is set (sharp, not scaled from a raster), else at its natural size.
class MetafileHandler : public QImageIOHandler {
public:
    // The name of the metafile format the device's next bytes begin, if any ("wmf"), taken
    // from the table of formats; nothing is consumed.
    static QByteArray formatOf(QIODevice* device);
    // Whether `name` is a metafile format's name in the table.
    static bool isFormatName(const QByteArray& name);

    bool canRead() const override;
    bool read(QImage* image) override;
    bool supportsOption(ImageOption option) const override;
    QVariant option(ImageOption option) const override;
    void setOption(ImageOption option, const QVariant& value) override;

private:
    const picture::Picture* decoded() const;

    mutable std::optional<picture::Picture> picture_;
    mutable bool decodeTried_ = false;
    QSize scaledSize_;
};

} // namespace kestrel::imageformat
