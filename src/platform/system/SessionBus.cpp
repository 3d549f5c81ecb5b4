#include "platform/system/SessionBus.h"

#include <QByteArray>
#include <QtGlobal>

#include <sys/stat.h>
#include <unistd.h>

namespace kestrel {

namespace {

const char kAddressVariable[] = "DBUS_SESSION_BUS_ADDRESS";

bool& addressWasNamedHere()
{
    static bool named = false;
    return named;
}

// The user's bus, which D-Bus takes where the environment names none: a socket of this user's
// in the runtime folder.
bool userBusRuns()
{
    const QByteArray folder = qgetenv("XDG_RUNTIME_DIR");
    struct stat info {};
    return !folder.isEmpty() && ::stat((folder + "/bus").constData(), &info) == 0 && S_ISSOCK(info.st_mode) &&
           info.st_uid == ::getuid();
}

} // namespace

void preventSessionBusLaunch()
{
    if (!qEnvironmentVariableIsEmpty(kAddressVariable) || userBusRuns())
        return;
    qputenv(kAddressVariable, "unix:path=/dev/null");
    addressWasNamedHere() = true;
}

QProcessEnvironment environmentForPrograms()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (addressWasNamedHere())
        environment.remove(QLatin1String(kAddressVariable));
    return environment;
}

} // namespace kestrel
