#pragma once

#include <filesystem>

namespace kestrel::thumbnailer {

// Metafile text needs the fonts it names. A sandbox that shows only /usr hides the system's
// fontconfig files in /etc/fonts, and fontconfig then finds no font at all. When they cannot be
// read, and the caller chose no configuration of its own, fontconfig is pointed at Kestrel's own
// file, which names /usr/share/fonts and the same rules as the system's, with a cache of this run
// only in a private temporary folder (the sandbox has no other place to write). Made before the
// toolkit starts; the folder goes with it.
class FontSetup {
public:
    FontSetup();
    ~FontSetup();
    FontSetup(const FontSetup&) = delete;
    FontSetup& operator=(const FontSetup&) = delete;

private:
    std::filesystem::path privateCache_;
};

} // namespace kestrel::thumbnailer
