/*
 * Gives Fontconfig a configuration of the program's own when the environment names none and the
 * system's cannot be read. The constructor does this through environment variables, so it has to
 * run before Fontconfig starts up; the destructor deletes the private cache, so the object should
 * outlive the use of fonts.
 */
#include "FontSetup.h"

#include <cstdlib>
#include <string>
#include <system_error>
#include <unistd.h>

namespace kestrel::thumbnailer {

namespace {

namespace fs = std::filesystem;

constexpr const char* kSystemConfiguration = "/etc/fonts/fonts.conf";

// Installed in PREFIX/share/kestrel beside PREFIX/bin; in the build tree beside the program.
fs::path ownConfiguration()
{
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    const fs::path folder = program.parent_path();
    for (const fs::path& candidate : {folder / "../share/kestrel/fontconfig/fonts.conf", folder / "fontconfig/fonts.conf"}) {
        if (::access(candidate.c_str(), R_OK) == 0)
            return candidate.lexically_normal();
    }
    return {};
}

fs::path madePrivateFolder()
{
    const char* temporary = std::getenv("TMPDIR");
    std::string pattern = std::string(temporary && *temporary ? temporary : "/tmp") + "/kestrel-fonts-XXXXXX";
    // mkdtemp replaces the X's in `pattern` itself, which then holds the new folder's name.
    return ::mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
}

} // namespace

FontSetup::FontSetup()
{
    if (std::getenv("FONTCONFIG_FILE") || ::access(kSystemConfiguration, R_OK) == 0)
        return;
    const fs::path own = ownConfiguration();
    if (own.empty())
        return;
    ::setenv("FONTCONFIG_FILE", own.c_str(), 1);
    privateCache_ = madePrivateFolder();
    if (!privateCache_.empty())
        ::setenv("XDG_CACHE_HOME", privateCache_.c_str(), 1);
}

FontSetup::~FontSetup()
{
    std::error_code ignored;
    // Empty when the constructor returned early or could not make a folder, so nothing is removed
    // then.
    if (!privateCache_.empty())
        fs::remove_all(privateCache_, ignored);
}

} // namespace kestrel::thumbnailer
