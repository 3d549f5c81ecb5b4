#include "viewer/PictureFile.h"

#include "picture/Loader.h"
#include "platform/design/Twips.h"

#include <chrono>
#include <future>
#include <optional>
#include <thread>

using namespace kestrel;

struct PicturePreload::Load {
    explicit Load(const QString& file)
        : path(file), thread([this, dpi = dpiGiven.get_future()]() mutable { readThenDecode(std::move(dpi)); })
    {
    }

    // A bitmap decodes as soon as it is read, unless given up meanwhile; a picture that needs the
    // application (a metafile: the dpi and fonts) waits for the screen's dpi. No dpi: given up.
    void readThenDecode(std::future<std::optional<double>> dpi)
    {
        const Result<picture::FileBytes> bytes = picture::readPictureBytes(path, picture::DecodeLimits{});
        const bool waits = bytes && !picture::decodesWithoutApplication(bytes->view(), path);
        const bool given = waits || dpi.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        constexpr double kUnusedDpi = 0;
        if (const std::optional<double> screenDpi = given ? dpi.get() : kUnusedDpi)
            decoded.set_value(picture::decodePictureBytes(bytes, path, picture::DecodeLimits{}, *screenDpi));
    }

    void giveDpi(std::optional<double> dpi)
    {
        if (!dpiSent) {
            dpiGiven.set_value(dpi);
            dpiSent = true;
        }
    }

    const QString path;
    std::promise<std::optional<double>> dpiGiven;
    bool dpiSent = false;
    std::promise<Result<picture::Picture>> decoded;
    // Not yet taken by a load, nor given up.
    bool waiting = true;
    std::thread thread;
};

namespace {

PicturePreload::Load*& currentPreload()
{
    static PicturePreload::Load* load = nullptr;
    return load;
}

// The preloaded picture when it is that of `path`; the preload is over either way.
std::optional<Result<picture::Picture>> takePreloaded(const QString& path)
{
    PicturePreload::Load* load = currentPreload();
    if (!load || !load->waiting)
        return std::nullopt;
    load->waiting = false;
    if (load->path != path) {
        load->giveDpi(std::nullopt);
        return std::nullopt;
    }
    load->giveDpi(screenDotsPerInch());
    return load->decoded.get_future().get();
}

} // namespace

Result<picture::Picture> loadPictureFile(const QString& path)
{
    if (std::optional<Result<picture::Picture>> preloaded = takePreloaded(path))
        return std::move(*preloaded);
    return picture::loadPicture(path, picture::DecodeLimits{}, screenDotsPerInch());
}

Result<picture::Picture> loadPictureFileEntry(const QString& path, int entry)
{
    return picture::loadPictureEntry(path, entry, picture::DecodeLimits{});
}

PicturePreload::PicturePreload(const QString& path)
{
    if (path.isEmpty())
        return;
    load_ = std::make_unique<Load>(path);
    currentPreload() = load_.get();
}

PicturePreload::~PicturePreload()
{
    if (!load_)
        return;
    currentPreload() = nullptr;
    load_->giveDpi(std::nullopt);
    load_->thread.join();
}

void PicturePreload::decodeForScreen()
{
    if (load_)
        load_->giveDpi(screenDotsPerInch());
}
