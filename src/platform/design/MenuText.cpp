/*
 * Doubles each ampersand: "R&D.txt" becomes "R&&D.txt".
 */
#include "platform/design/MenuText.h"

namespace kestrel {

QString MenuTextOf(const QString& plain)
{
    QString text = plain;
    text.replace(u'&', QStringLiteral("&&"));
    return text;
}

} // namespace kestrel
