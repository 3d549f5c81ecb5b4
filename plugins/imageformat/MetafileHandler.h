#pragma once

#include "picture/Picture.h"

#include <QImageIOHandler>
#include <QSize>

#include <optional>

namespace kestrel::imageformat {

// Reads one metafile or animated cursor for QImageReader: its size is the natural size, and a
// metafile is played at the scaled size when one is set (sharp, not scaled from a raster), else at
// its natural size. An animated cursor is its first step.
class MetafileHandler : public QImageIOHandler {
public:
    // The name of the format offered to other programs that the device's next bytes begin, if
    // any ("wmf", "ani"), taken from the table of formats; nothing is consumed.
    static QByteArray formatOf(QIODevice* device);
    // Whether `name` is the name of a format offered to other programs in the table.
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
