/*
 * Sends lines to one logging category and turns raw bytes into plain ASCII for them.
 */
#include "Log.h"

#include <QDebug>
#include <QLoggingCategory>

namespace plat {

Q_LOGGING_CATEGORY(lcApp, "kestrova")

void log(const QString& line) { qCInfo(lcApp).noquote() << line; }

QString printable(const QByteArray& bytes, int maxBytes)
{
    QString out;
    const int n = qMin<qsizetype>(bytes.size(), qMax(0, maxBytes));
    out.reserve(n + 16);
    for (int i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        // The backslash is escaped too, so it cannot be mistaken for an escape: bytes 41 0a 5c
        // become A\x0a\x5c.
        if (c >= 0x20 && c < 0x7f && c != '\\')
            out += QChar(c);
        else
            out += QStringLiteral("\\x%1").arg(c, 2, 16, QLatin1Char('0'));
    }
    if (bytes.size() > n)
        out += QStringLiteral("...(%1 bytes)").arg(bytes.size());
    return out;
}

} // namespace plat
